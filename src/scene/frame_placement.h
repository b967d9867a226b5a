// Where a constraint's frame, held in its body's space, lies in the world.
#pragma once

#include "scene/scene.h"

namespace morvex {

// The body's placement followed by the frame, composed in doubles.
Transform place_frame(const Transform& body, const Transform& frame);

// The world-space transform of each physics-02 constraint that holds its
// frames: its first body's frame, or its second's where the world is on
// side A. Constraints whose body is not in the scene keep theirs.
void place_recorded_constraints(Scene& scene);

}  // namespace morvex

// A physics-02 constraint -> its members in JSON text, as the Python
// document's dict of it has them: "type" unless 6-dof, its bodies (the
// world's side left out), its frames, pivots or world-space transform, and
// what is not Bullet's default of its state and its kind.
#pragma once

#include "json_text/text_writer.h"
#include "scene/scene.h"

namespace morvex {

// False when a body's name is not UTF-8.
bool write_recorded_constraint(TextWriter& writer, const Constraint& constraint);

}  // namespace morvex

// Where glTF's shapes stand in the frame of the Bullet shapes they hold: the
// node placements of cones and planes, which the writer gives and the
// reader takes back off.
#pragma once

#include "gltf/frame_mapping.h"
#include "scene/scene.h"

namespace morvex {

// glTF's y, a cone's tip, turned to the scene axis's direction in glTF.
Transform cone_turn(const FrameMapping& mapping, Axis axis);

// A node whose y is the unit normal, at the point normal * constant / |normal|²
// of the plane normal . p = constant (normal in glTF's axes).
Transform plane_placement(const Vec3& normal, double constant);

}  // namespace morvex

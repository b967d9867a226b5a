// The sign that takes a scene's joint limit on one axis to glTF's and back.
// glTF measures the connected node (the second body's frame) relative to the
// joint's node (the first body's). Bullet's 6-dof constraint measures linear
// offsets the same way, but its angles are the Euler angles of
// frameA^-1 * frameB as matrixToEulerXYZ takes them, each the negative of
// the second frame's turn about the axis: an angle of the first body
// relative to the second. A mirroring coordinate system reverses angles once
// more; the axis's own direction signs both.
#pragma once

#include "gltf/frame_mapping.h"

namespace morvex {

double limit_sign(const FrameMapping& mapping, int scene_axis, bool angular);

}  // namespace morvex

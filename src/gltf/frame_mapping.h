// The mapping of a scene's coordinate system to glTF's frame (x right, y up,
// z backward): each scene axis goes to one glTF axis, with a sign. A
// left-handed system maps through a mirror, which keeps rotations rotations
// (transforms are conjugated) but turns triangles inside out.
#pragma once

#include <string>

#include "scene/scene.h"

namespace morvex {

struct FrameMapping {
    int axis[3];      // the glTF axis of scene axis i
    double sign[3];   // +1 or -1
    bool mirrored;    // the mapping's determinant is -1
};

// False, with the message, for a system whose directions are not three different axes.
bool make_frame_mapping(const CoordinateSystem& system, FrameMapping& mapping, std::string& error);

Vec3 to_gltf(const FrameMapping& mapping, const Vec3& scene_vector);
Vec3 from_gltf(const FrameMapping& mapping, const Vec3& gltf_vector);
Transform to_gltf(const FrameMapping& mapping, const Transform& scene_transform);
Transform from_gltf(const FrameMapping& mapping, const Transform& gltf_transform);

double component(const Vec3& vector, int axis);
double& component(Vec3& vector, int axis);

}  // namespace morvex

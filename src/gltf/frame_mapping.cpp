/*
 * Converts vectors and transforms between a scene's axes and glTF's by moving components and
 * flipping signs, without a general matrix product. make_frame_mapping must succeed first: it
 * fills the FrameMapping whose axes the conversions use as indices unchecked. to_gltf writes to
 * slot axis[i] what from_gltf reads from it, so the two undo each other.
 */
#include "gltf/frame_mapping.h"

#include "scene/enum_names.h"
#include "scene/format_text.h"

namespace morvex {
namespace {

void glTF_axis_of(AxisDirection direction, int& axis, double& sign) {
    switch (direction) {
        case AxisDirection::right: axis = 0; sign = 1.0; return;
        case AxisDirection::up: axis = 1; sign = 1.0; return;
        case AxisDirection::backward: axis = 2; sign = 1.0; return;
        case AxisDirection::forward: axis = 2; sign = -1.0; return;
    }
    // -1 marks a value outside the four directions above, which make_frame_mapping refuses.
    axis = -1;
    sign = 0.0;
}

// The determinant of the signed permutation, from its matrix's columns.
bool is_mirror(const FrameMapping& mapping) {
    Vec3 columns[3];
    // Only one component of each column is written, so the determinant counts on the other two
    // starting at zero.
    for (int i = 0; i < 3; ++i) component(columns[i], mapping.axis[i]) = mapping.sign[i];
    const Vec3& a = columns[0];
    const Vec3& b = columns[1];
    const Vec3& c = columns[2];
    const double determinant =
        a.x * (b.y * c.z - b.z * c.y) - b.x * (a.y * c.z - a.z * c.y) + c.x * (a.y * b.z - a.z * b.y);
    return determinant < 0.0;
}

Vec3 scaled(const Vec3& vector, double factor) { return {vector.x * factor, vector.y * factor, vector.z * factor}; }

}  // namespace

double component(const Vec3& vector, int axis) { return axis == 0 ? vector.x : axis == 1 ? vector.y : vector.z; }
double& component(Vec3& vector, int axis) { return axis == 0 ? vector.x : axis == 1 ? vector.y : vector.z; }

bool make_frame_mapping(const CoordinateSystem& system, FrameMapping& mapping, std::string& error) {
    const AxisDirection directions[3] = {system.x, system.y, system.z};
    bool taken[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        glTF_axis_of(directions[i], mapping.axis[i], mapping.sign[i]);
        // The negative axis is tested first, as it must not index taken. Forward and backward both
        // map to axis 2, so a system with the two is refused.
        if (mapping.axis[i] < 0 || taken[mapping.axis[i]]) {
            const char* names[3] = {to_name(system.x), to_name(system.y), to_name(system.z)};
            error = format_text("Coordinate system [%s, %s, %s] cannot be mapped to glTF: its directions are not "
                                "three different axes",
                                names[0] ? names[0] : "?", names[1] ? names[1] : "?", names[2] ? names[2] : "?");
            return false;
        }
        taken[mapping.axis[i]] = true;
    }
    mapping.mirrored = is_mirror(mapping);
    return true;
}

// With x right, y forward and z up, axis is {0, 2, 1} and sign is {1, -1, 1}: (1, 2, 3) becomes
// (1, 3, -2), and from_gltf turns it back.
Vec3 to_gltf(const FrameMapping& mapping, const Vec3& scene_vector) {
    Vec3 result;
    for (int i = 0; i < 3; ++i) component(result, mapping.axis[i]) = mapping.sign[i] * component(scene_vector, i);
    return result;
}

Vec3 from_gltf(const FrameMapping& mapping, const Vec3& gltf_vector) {
    Vec3 result;
    for (int i = 0; i < 3; ++i) component(result, i) = mapping.sign[i] * component(gltf_vector, mapping.axis[i]);
    return result;
}

// M T M^T: column axis[i] of the basis is the mapped column i, times its sign.
Transform to_gltf(const FrameMapping& mapping, const Transform& scene_transform) {
    Transform result;
    result.translation = to_gltf(mapping, scene_transform.translation);
    // The sign acts twice: to_gltf flips components, scaled flips the axis itself. Under a
    // mirrored z the identity's (0, 0, 1) goes to (0, 0, -1) and back to (0, 0, 1), so an
    // unrotated basis stays unrotated.
    for (int i = 0; i < 3; ++i)
        result.basis[mapping.axis[i]] = scaled(to_gltf(mapping, scene_transform.basis[i]), mapping.sign[i]);
    return result;
}

Transform from_gltf(const FrameMapping& mapping, const Transform& gltf_transform) {
    Transform result;
    result.translation = from_gltf(mapping, gltf_transform.translation);
    for (int i = 0; i < 3; ++i)
        result.basis[i] = scaled(from_gltf(mapping, gltf_transform.basis[mapping.axis[i]]), mapping.sign[i]);
    return result;
}

}  // namespace morvex

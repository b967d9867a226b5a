#include "scene/frame_placement.h"

namespace morvex {
namespace {

// The basis times the vector, plus the offset.
Vec3 apply(const Vec3 (&basis)[3], const Vec3& vector, const Vec3& offset) {
    return {basis[0].x * vector.x + basis[1].x * vector.y + basis[2].x * vector.z + offset.x,
            basis[0].y * vector.x + basis[1].y * vector.y + basis[2].y * vector.z + offset.y,
            basis[0].z * vector.x + basis[1].z * vector.y + basis[2].z * vector.z + offset.z};
}

}  // namespace

Transform place_frame(const Transform& body, const Transform& frame) {
    Transform placed;
    placed.translation = apply(body.basis, frame.translation, body.translation);
    for (int axis = 0; axis < 3; ++axis) placed.basis[axis] = apply(body.basis, frame.basis[axis], Vec3{});
    return placed;
}

void place_recorded_constraints(Scene& scene) {
    for (auto& entry : scene.constraints) {
        Constraint& constraint = entry.second;
        const ConstraintRecord& record = constraint.record;
        if (!record.has_frames) continue;
        const bool on_a = record.has_body_a;
        const auto body = scene.bodies.find(on_a ? constraint.body_a_name : constraint.body_b_name);
        if (body == scene.bodies.end()) continue;
        constraint.transform = place_frame(body->second.transform, on_a ? record.frame_in_a : record.frame_in_b);
    }
}

}  // namespace morvex

// The number and triple keys of a physics-02 body beyond physics-01's, each
// with its member, in document order: the reader and the writer walk the
// same tables.
#pragma once

#include "document/document_keys.h"
#include "scene/scene.h"

namespace morvex {

template <typename Owner, typename Value>
struct MemberKey {
    PyRef DocumentKeys::*key;
    Value Owner::*member;
};

constexpr MemberKey<BodyMotion, Vec3> MOTION_TRIPLE_KEYS[] = {
    {&DocumentKeys::linear_velocity, &BodyMotion::linear_velocity},
    {&DocumentKeys::angular_velocity, &BodyMotion::angular_velocity},
    {&DocumentKeys::linear_factor, &BodyMotion::linear_factor},
    {&DocumentKeys::angular_factor, &BodyMotion::angular_factor},
};

constexpr MemberKey<BodyMotion, double> MOTION_NUMBER_KEYS[] = {
    {&DocumentKeys::linear_damping, &BodyMotion::linear_damping},
    {&DocumentKeys::angular_damping, &BodyMotion::angular_damping},
    {&DocumentKeys::linear_sleeping_threshold, &BodyMotion::linear_sleeping_threshold},
    {&DocumentKeys::angular_sleeping_threshold, &BodyMotion::angular_sleeping_threshold},
};

// Anisotropic friction and its mode follow these.
constexpr MemberKey<BodyCollision, double> COLLISION_NUMBER_KEYS[] = {
    {&DocumentKeys::deactivation_time, &BodyCollision::deactivation_time},
    {&DocumentKeys::rolling_friction, &BodyCollision::rolling_friction},
    {&DocumentKeys::contact_stiffness, &BodyCollision::contact_stiffness},
    {&DocumentKeys::contact_damping, &BodyCollision::contact_damping},
    {&DocumentKeys::contact_processing_threshold, &BodyCollision::contact_processing_threshold},
    {&DocumentKeys::ccd_motion_threshold, &BodyCollision::ccd_motion_threshold},
    {&DocumentKeys::ccd_swept_sphere_radius, &BodyCollision::ccd_swept_sphere_radius},
};

}  // namespace morvex

// The number and triple keys of a physics-02 body beyond physics-01's, each
// with its member, in document order: the readers and writers of the Python
// document and of JSON text walk the same tables.
#pragma once

#include <cstddef>

#include "scene/document_key_names.h"
#include "scene/scene.h"

namespace morvex {

template <typename Owner, typename Value>
struct MemberKey {
    const char* key;
    Value Owner::*member;
};

constexpr MemberKey<BodyMotion, Vec3> MOTION_TRIPLE_KEYS[] = {
    {key_names::linear_velocity, &BodyMotion::linear_velocity},
    {key_names::angular_velocity, &BodyMotion::angular_velocity},
    {key_names::linear_factor, &BodyMotion::linear_factor},
    {key_names::angular_factor, &BodyMotion::angular_factor},
};

constexpr MemberKey<BodyMotion, double> MOTION_NUMBER_KEYS[] = {
    {key_names::linear_damping, &BodyMotion::linear_damping},
    {key_names::angular_damping, &BodyMotion::angular_damping},
    {key_names::linear_sleeping_threshold, &BodyMotion::linear_sleeping_threshold},
    {key_names::angular_sleeping_threshold, &BodyMotion::angular_sleeping_threshold},
};

// Anisotropic friction and its mode follow these.
constexpr MemberKey<BodyCollision, double> COLLISION_NUMBER_KEYS[] = {
    {key_names::deactivation_time, &BodyCollision::deactivation_time},
    {key_names::rolling_friction, &BodyCollision::rolling_friction},
    {key_names::contact_stiffness, &BodyCollision::contact_stiffness},
    {key_names::contact_damping, &BodyCollision::contact_damping},
    {key_names::contact_processing_threshold, &BodyCollision::contact_processing_threshold},
    {key_names::ccd_motion_threshold, &BodyCollision::ccd_motion_threshold},
    {key_names::ccd_swept_sphere_radius, &BodyCollision::ccd_swept_sphere_radius},
};

constexpr std::size_t MOTION_TRIPLE_COUNT = sizeof(MOTION_TRIPLE_KEYS) / sizeof(MOTION_TRIPLE_KEYS[0]);
constexpr std::size_t MOTION_NUMBER_COUNT = sizeof(MOTION_NUMBER_KEYS) / sizeof(MOTION_NUMBER_KEYS[0]);
constexpr std::size_t COLLISION_NUMBER_COUNT = sizeof(COLLISION_NUMBER_KEYS) / sizeof(COLLISION_NUMBER_KEYS[0]);

}  // namespace morvex

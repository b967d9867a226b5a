// The state of a physics-02 body beyond physics-01, from its rigid body
// record of either precision: kept where it differs from what Bullet gives a
// body of its flags anyway, and only for members the file's DNA holds.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "bullet_reading/mass_decoding.h"
#include "bullet_reading/record_members.h"
#include "bullet_reading/serialized_transform.h"
#include "scene/body_state_names.h"
#include "scene/body_state_rules.h"
#include "scene/scene.h"

namespace morvex {

template <typename Record>
void decode_motion(const Record& record, const Vec3& world_gravity, BodyMotion& motion) {
    motion.linear_velocity = to_vec3(record.m_linearVelocity);
    motion.angular_velocity = to_vec3(record.m_angularVelocity);
    motion.linear_factor = to_vec3(record.m_linearFactor);
    motion.angular_factor = to_vec3(record.m_angularFactor);
    motion.linear_damping = record.m_linearDamping;
    motion.angular_damping = record.m_angularDamping;
    motion.linear_sleeping_threshold = record.m_linearSleepingThreshold;
    motion.angular_sleeping_threshold = record.m_angularSleepingThreshold;
    motion.gravity = to_vec3(record.m_gravity_acceleration);
    const Vec3 added = added_gravity(record.m_collisionObjectData.m_collisionFlags, world_gravity);
    motion.has_gravity = !same_vector(motion.gravity, added);
}

// A plain collision object's defaults are what adding it to a world gives it.
template <typename Object>
void decode_collision(const Object& object, BodyType type, bool collision_object, const RecordMembers& members,
                      BodyCollision& collision) {
    const std::int32_t flags = object.m_collisionFlags;
    collision.deactivation_time = object.m_deactivationTime;
    if (members.rolling_friction) collision.rolling_friction = object.m_rollingFriction;
    collision.anisotropic_friction = to_vec3(object.m_anisotropicFriction);
    collision.anisotropic_friction_mode = object.m_hasAnisotropicFriction;
    if (members.contact_stiffness_damping) {
        collision.contact_stiffness = object.m_contactStiffness;
        collision.contact_damping = object.m_contactDamping;
    }
    collision.contact_processing_threshold = object.m_contactProcessingThreshold;
    collision.ccd_motion_threshold = object.m_ccdMotionThreshold;
    collision.ccd_swept_sphere_radius = object.m_ccdSweptSphereRadius;
    collision.has_collision_flags = flags != type_collision_flags(type);
    collision.collision_flags = flags;
    const std::int32_t state = object.m_activationState1;
    if (state != added_activation_state(flags, collision_object) && name_of_value(ACTIVATION_STATE_NAMES, state))
        collision.activation_state = state;
    if (members.collision_filter) {
        collision.collision_filter_group = object.m_collisionFilterGroup;
        collision.collision_filter_mask = object.m_collisionFilterMask;
        collision.has_collision_filter =
            collision.collision_filter_group != added_filter_group(flags, collision_object) ||
            collision.collision_filter_mask != added_filter_mask(flags, collision_object);
    }
}

// The body's type, mass and shape are decoded already.
template <typename Record>
void decode_body_state(const Record& record, const RecordMembers& members, const Vec3& world_gravity, Body& body) {
    decode_motion(record, world_gravity, body.motion);
    decode_mass_properties(record, body);
    decode_collision(record.m_collisionObjectData, body.type, false, members, body.collision);
}

}  // namespace morvex

#include "bullet_writing/body_state.h"

#include "bullet_writing/shape_building.h"
#include "scene/body_state_rules.h"

namespace morvex {
namespace {

btScalar narrow(double value) { return static_cast<btScalar>(value); }

void apply_motion(const BodyMotion& motion, btRigidBody& rigid_body) {
    const BodyMotion defaults;
    if (!same_vector(motion.linear_factor, defaults.linear_factor))
        rigid_body.setLinearFactor(to_bt_vector(motion.linear_factor));
    if (!same_vector(motion.angular_factor, defaults.angular_factor))
        rigid_body.setAngularFactor(to_bt_vector(motion.angular_factor));
    if (!same_vector(motion.linear_velocity, defaults.linear_velocity))
        rigid_body.setLinearVelocity(to_bt_vector(motion.linear_velocity));
    if (!same_vector(motion.angular_velocity, defaults.angular_velocity))
        rigid_body.setAngularVelocity(to_bt_vector(motion.angular_velocity));
    if (motion.linear_damping != defaults.linear_damping || motion.angular_damping != defaults.angular_damping)
        rigid_body.setDamping(narrow(motion.linear_damping), narrow(motion.angular_damping));
    if (motion.linear_sleeping_threshold != defaults.linear_sleeping_threshold ||
        motion.angular_sleeping_threshold != defaults.angular_sleeping_threshold)
        rigid_body.setSleepingThresholds(narrow(motion.linear_sleeping_threshold),
                                         narrow(motion.angular_sleeping_threshold));
}

}  // namespace

void apply_body_state(const Body& body, btRigidBody& rigid_body) {
    apply_motion(body.motion, rigid_body);
    apply_collision_state(body.collision, rigid_body);
}

// The flags last: setting contact stiffness and damping adds a flag of its own.
void apply_collision_state(const BodyCollision& collision, btCollisionObject& object) {
    const BodyCollision defaults;
    if (collision.deactivation_time != defaults.deactivation_time)
        object.setDeactivationTime(narrow(collision.deactivation_time));
    if (collision.rolling_friction != defaults.rolling_friction)
        object.setRollingFriction(narrow(collision.rolling_friction));
    if (!is_unit_friction(collision.anisotropic_friction) || collision.anisotropic_friction_mode != 0)
        object.setAnisotropicFriction(to_bt_vector(collision.anisotropic_friction),
                                      collision.anisotropic_friction_mode);
    if (collision.contact_stiffness != defaults.contact_stiffness ||
        collision.contact_damping != defaults.contact_damping)
        object.setContactStiffnessAndDamping(narrow(collision.contact_stiffness), narrow(collision.contact_damping));
    if (collision.contact_processing_threshold != defaults.contact_processing_threshold)
        object.setContactProcessingThreshold(narrow(collision.contact_processing_threshold));
    if (collision.ccd_motion_threshold != defaults.ccd_motion_threshold)
        object.setCcdMotionThreshold(narrow(collision.ccd_motion_threshold));
    if (collision.ccd_swept_sphere_radius != defaults.ccd_swept_sphere_radius)
        object.setCcdSweptSphereRadius(narrow(collision.ccd_swept_sphere_radius));
    if (collision.has_collision_flags) object.setCollisionFlags(collision.collision_flags);
}

void add_rigid_body(btDiscreteDynamicsWorld& world, const Body& body, btRigidBody& rigid_body) {
    const BodyCollision& collision = body.collision;
    if (collision.has_collision_filter)
        world.addRigidBody(&rigid_body, collision.collision_filter_group, collision.collision_filter_mask);
    else
        world.addRigidBody(&rigid_body);
    if (body.motion.has_gravity) rigid_body.setGravity(to_bt_vector(body.motion.gravity));
    if (collision.activation_state != 0) rigid_body.forceActivationState(collision.activation_state);
}

void add_collision_object(btDiscreteDynamicsWorld& world, const Body& body, btCollisionObject& object) {
    const BodyCollision& collision = body.collision;
    if (collision.has_collision_filter)
        world.addCollisionObject(&object, collision.collision_filter_group, collision.collision_filter_mask);
    else
        world.addCollisionObject(&object);
    if (collision.activation_state != 0) object.forceActivationState(collision.activation_state);
}

}  // namespace morvex

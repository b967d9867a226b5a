// What Bullet gives a rigid body it builds or adds to a world, by the body's
// collision flags: a physics-02 document says only where a body differs.
#pragma once

#include <cstdint>

#include "scene/scene.h"

namespace morvex {

// Bullet's CF_STATIC_OBJECT and CF_KINEMATIC_OBJECT.
constexpr std::int32_t STATIC_FLAG = 1;
constexpr std::int32_t KINEMATIC_FLAG = 2;

// The flags the writer gives a body of the type: Bullet marks a body of
// mass 0 static, and the writer adds the kinematic flag.
inline std::int32_t type_collision_flags(BodyType type) {
    if (type == BodyType::kinematic) return STATIC_FLAG | KINEMATIC_FLAG;
    return type == BodyType::static_ ? STATIC_FLAG : 0;
}

inline std::int32_t body_collision_flags(const Body& body) {
    return body.collision.has_collision_flags ? body.collision.collision_flags : type_collision_flags(body.type);
}

// btDiscreteDynamicsWorld::addRigidBody: a static body sleeps
// (ISLAND_SLEEPING), any other is active (ACTIVE_TAG). Its addCollisionObject
// leaves a plain collision object as its constructor made it: active.
inline std::int32_t added_activation_state(std::int32_t flags, bool collision_object) {
    return flags & STATIC_FLAG && !collision_object ? 2 : 1;
}

// The same calls' filters: DefaultFilter and AllFilter for a dynamic rigid
// body, StaticFilter and AllFilter without StaticFilter for the other rigid
// bodies and for every plain collision object, whatever its flags.
inline bool is_added_dynamic(std::int32_t flags) { return (flags & (STATIC_FLAG | KINEMATIC_FLAG)) == 0; }
inline bool has_default_filter(std::int32_t flags, bool collision_object) {
    return !collision_object && is_added_dynamic(flags);
}
inline std::int32_t added_filter_group(std::int32_t flags, bool collision_object) {
    return has_default_filter(flags, collision_object) ? 1 : 2;
}
inline std::int32_t added_filter_mask(std::int32_t flags, bool collision_object) {
    return has_default_filter(flags, collision_object) ? -1 : -1 ^ 2;
}

// A filter key a document leaves out is what Bullet's world gives a body of
// its flags (those of its type unless it has its own).
inline void start_filter(BodyType type, bool collision_object, BodyCollision& collision) {
    const std::int32_t flags = collision.has_collision_flags ? collision.collision_flags : type_collision_flags(type);
    collision.collision_filter_group = added_filter_group(flags, collision_object);
    collision.collision_filter_mask = added_filter_mask(flags, collision_object);
}

// The same call gives only a dynamic body the world's gravity.
inline Vec3 added_gravity(std::int32_t flags, const Vec3& world_gravity) {
    return is_added_dynamic(flags) ? world_gravity : Vec3{};
}

// btCollisionObject::setAnisotropicFriction sets its mode only for a friction
// other than (1, 1, 1), and then to plain anisotropic friction by default.
inline bool is_unit_friction(const Vec3& friction) { return same_vector(friction, Vec3{1.0, 1.0, 1.0}); }
inline std::int32_t implied_anisotropic_mode(const Vec3& friction) { return is_unit_friction(friction) ? 0 : 1; }

}  // namespace morvex

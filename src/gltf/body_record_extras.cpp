#include "gltf/body_record_extras.h"

#include <cmath>
#include <cstdint>

#include "gltf/json_output.h"
#include "gltf/json_values.h"

namespace morvex {
namespace {

template <typename Owner, typename Value>
struct ExtrasKey {
    const char* key;
    Value Owner::*member;
};

constexpr ExtrasKey<BodyMotion, double> MOTION_NUMBERS[] = {
    {"linear_damping", &BodyMotion::linear_damping},
    {"angular_damping", &BodyMotion::angular_damping},
    {"linear_sleeping_threshold", &BodyMotion::linear_sleeping_threshold},
    {"angular_sleeping_threshold", &BodyMotion::angular_sleeping_threshold},
};
constexpr ExtrasKey<BodyMotion, Vec3> MOTION_FACTORS[] = {
    {"linear_factor", &BodyMotion::linear_factor},
    {"angular_factor", &BodyMotion::angular_factor},
};
constexpr ExtrasKey<BodyMotion, Vec3> MOTION_VELOCITIES[] = {
    {"linear_velocity", &BodyMotion::linear_velocity},
    {"angular_velocity", &BodyMotion::angular_velocity},
};
constexpr ExtrasKey<BodyCollision, double> COLLISION_NUMBERS[] = {
    {"deactivation_time", &BodyCollision::deactivation_time},
    {"rolling_friction", &BodyCollision::rolling_friction},
    {"contact_stiffness", &BodyCollision::contact_stiffness},
    {"contact_damping", &BodyCollision::contact_damping},
    {"contact_processing_threshold", &BodyCollision::contact_processing_threshold},
    {"ccd_motion_threshold", &BodyCollision::ccd_motion_threshold},
    {"ccd_swept_sphere_radius", &BodyCollision::ccd_swept_sphere_radius},
};
constexpr ExtrasKey<BodyCollision, std::int32_t> COLLISION_INTEGERS[] = {
    {"anisotropic_friction_mode", &BodyCollision::anisotropic_friction_mode},
    {"activation_state", &BodyCollision::activation_state},
};

struct ExtrasWriter {
    std::string& members;
    bool finite = true;

    void key(const char* name) { members += std::string(",\"") + name + "\":"; }
    void number(const char* name, double value) {
        key(name);
        finite = append_number(members, value) && finite;
    }
    void triple(const char* name, const Vec3& value) {
        key(name);
        finite = append_triple(members, value) && finite;
    }
    void integer(const char* name, std::int32_t value) {
        key(name);
        members += std::to_string(value);
    }
};

// Equal, zeros of the same sign: a -0 is written, as the document keeps it.
bool same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }
bool same(const Vec3& a, const Vec3& b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }
bool same(std::int32_t a, std::int32_t b) { return a == b; }

template <typename Owner, typename Value, std::size_t Count, typename Write>
void write_changed(const ExtrasKey<Owner, Value> (&keys)[Count], const Owner& owner, Write&& write) {
    const Owner defaults;
    for (const auto& entry : keys) {
        const Value& value = owner.*entry.member;
        if (!same(value, defaults.*entry.member)) write(entry.key, value);
    }
}

bool read_triple(simdjson::simdjson_result<simdjson::dom::element> value, Vec3& triple) {
    simdjson::dom::array array;
    if (value.get(array) != simdjson::SUCCESS || array.size() != 3) return false;
    double numbers[3];
    std::size_t i = 0;
    for (simdjson::dom::element item : array)
        if (item.get(numbers[i++]) != simdjson::SUCCESS) return false;
    triple = {numbers[0], numbers[1], numbers[2]};
    return true;
}

bool read_integer(simdjson::simdjson_result<simdjson::dom::element> value, std::int32_t& integer) {
    std::int64_t read = 0;
    if (value.get(read) != simdjson::SUCCESS || read < INT32_MIN || read > INT32_MAX) return false;
    integer = static_cast<std::int32_t>(read);
    return true;
}

template <typename Owner, std::size_t Count>
void read_numbers(simdjson::dom::element morvex, const ExtrasKey<Owner, double> (&keys)[Count], Owner& owner) {
    for (const auto& entry : keys) {
        double value = 0.0;
        if (morvex[entry.key].get(value) == simdjson::SUCCESS) owner.*entry.member = value;
    }
}

template <typename Owner, std::size_t Count>
void read_triples(simdjson::dom::element morvex, const ExtrasKey<Owner, Vec3> (&keys)[Count], Owner& owner) {
    for (const auto& entry : keys) read_triple(morvex[entry.key], owner.*entry.member);
}

}  // namespace

bool append_record_extras(const Body& body, const HeldInGltf& held, std::string& members) {
    ExtrasWriter writer{members};
    const auto number = [&writer](const char* key, double value) { writer.number(key, value); };
    const auto triple = [&writer](const char* key, const Vec3& value) { writer.triple(key, value); };
    const auto integer = [&writer](const char* key, std::int32_t value) { writer.integer(key, value); };
    if (!held.velocities) write_changed(MOTION_VELOCITIES, body.motion, triple);
    write_changed(MOTION_FACTORS, body.motion, triple);
    write_changed(MOTION_NUMBERS, body.motion, number);
    if (body.motion.has_gravity) writer.triple("gravity", body.motion.gravity);
    if (body.motion.has_local_inertia) writer.triple("local_inertia", body.motion.local_inertia);
    write_changed(COLLISION_NUMBERS, body.collision, number);
    if (!same(body.collision.anisotropic_friction, BodyCollision{}.anisotropic_friction))
        writer.triple("anisotropic_friction", body.collision.anisotropic_friction);
    write_changed(COLLISION_INTEGERS, body.collision, integer);
    if (body.collision.has_collision_flags) writer.integer("collision_flags", body.collision.collision_flags);
    if (body.collision.has_collision_filter && !held.filter) {
        writer.integer("collision_filter_group", body.collision.collision_filter_group);
        writer.integer("collision_filter_mask", body.collision.collision_filter_mask);
    }
    if (body.collision_object) members += ",\"collision_object\":true";
    return writer.finite;
}

bool has_record_fields(const Body& body) {
    std::string members;
    append_record_extras(body, HeldInGltf{}, members);
    return !members.empty();
}

void read_record_extras(simdjson::dom::element morvex, Body& body) {
    read_triples(morvex, MOTION_VELOCITIES, body.motion);
    read_triples(morvex, MOTION_FACTORS, body.motion);
    read_numbers(morvex, MOTION_NUMBERS, body.motion);
    body.motion.has_gravity = read_triple(morvex["gravity"], body.motion.gravity) || body.motion.has_gravity;
    body.motion.has_local_inertia =
        read_triple(morvex["local_inertia"], body.motion.local_inertia) || body.motion.has_local_inertia;
    read_numbers(morvex, COLLISION_NUMBERS, body.collision);
    read_triple(morvex["anisotropic_friction"], body.collision.anisotropic_friction);
    for (const auto& entry : COLLISION_INTEGERS) read_integer(morvex[entry.key], body.collision.*entry.member);
    if (read_integer(morvex["collision_flags"], body.collision.collision_flags)) body.collision.has_collision_flags = true;
    if (read_integer(morvex["collision_filter_group"], body.collision.collision_filter_group) &&
        read_integer(morvex["collision_filter_mask"], body.collision.collision_filter_mask))
        body.collision.has_collision_filter = true;
    // A body a viewer set moving is a rigid body again.
    body.collision_object = body.type == BodyType::static_ && value_or<bool>(morvex["collision_object"], false);
}

}  // namespace morvex

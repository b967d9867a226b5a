// What a physics-02 constraint record holds beside its bodies and frames,
// kind by kind, in Bullet's own names. Angles are degrees, converted in
// doubles so that a 32-bit record's radians come back bit for bit; angular
// velocities are radians/s, like a body's.
#pragma once

#include <array>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <variant>

#include "scene/vec3.h"

namespace morvex {

// The value of ConstraintType is the index of its fields in ConstraintFields.
enum class ConstraintType : std::int32_t {
    six_dof = 0,
    hinge = 1,
    point2point = 2,
    slider = 3,
    cone_twist = 4,
    six_dof_spring = 5,
    six_dof_spring2 = 6,
    fixed = 7,
    gear = 8,
};

using Flags3 = std::array<bool, 3>;

// The kinds whose limits are the Constraint's linear and angular limits.
constexpr bool has_six_dof_limits(ConstraintType type) {
    return type == ConstraintType::six_dof || type == ConstraintType::six_dof_spring ||
           type == ConstraintType::six_dof_spring2;
}

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

constexpr double radians_to_degrees(double radians) { return radians * DEGREES_PER_RADIAN; }
constexpr float degrees_to_radians(double degrees) { return static_cast<float>(degrees / DEGREES_PER_RADIAN); }

// Every kind: the head of the record, btTypedConstraintData. A document's
// constraint keeps its bodies from colliding, as physics-01 writes it. The
// defaults are those of btTypedConstraint's constructors.
struct ConstraintState {
    bool enabled = true;
    bool disable_collisions = true;
    double breaking_impulse_threshold = FLT_MAX;  // SIMD_INFINITY of single precision
    std::int32_t solver_iterations = -1;  // m_overrideNumSolverIterations: -1 keeps the world's
    double debug_draw_size = 0.05f;
    // An application's own tags; Bullet's constructors set both to -1.
    std::int32_t user_constraint_type = -1;
    std::int32_t user_constraint_id = -1;
    bool needs_feedback = false;
    double applied_impulse = 0.0;  // of the last step, where feedback was asked for
};

// The 6-dof limits are the Constraint's own, as physics-01 has them.
struct SixDofFields {
    bool use_linear_reference_frame_a = true;
    bool use_offset_for_constraint_frame = true;  // stored; the importer ignores it
};

// Lower above upper leaves the hinge free, Bullet's default.
struct HingeFields {
    bool use_reference_frame_a = false;
    bool angular_only = false;
    bool enable_angular_motor = false;
    double motor_target_velocity = 0.0;
    double max_motor_impulse = 0.0;
    double lower_limit = radians_to_degrees(1.0);
    double upper_limit = radians_to_degrees(-1.0);
    double limit_softness = 0.9f;
    double bias_factor = 0.3f;
    double relaxation_factor = 1.0f;
};

struct Point2PointFields {};  // its pivots are the origins of the Constraint's frames

// Linear lower above upper leaves the slide free, Bullet's default.
struct SliderFields {
    bool use_linear_reference_frame_a = true;
    bool use_offset_for_constraint_frame = true;
    double linear_upper_limit = -1.0;
    double linear_lower_limit = 1.0;
    double angular_upper_limit = 0.0;
    double angular_lower_limit = 0.0;
};

// Bullet's spans default to BT_LARGE_FLOAT radians: no limit.
struct ConeTwistFields {
    double swing_span1 = radians_to_degrees(1e18f);
    double swing_span2 = radians_to_degrees(1e18f);
    double twist_span = radians_to_degrees(1e18f);
    double limit_softness = 1.0f;
    double bias_factor = 0.3f;
    double relaxation_factor = 1.0f;
    double damping = 0.01f;
};

// The springs of a 6-dof spring constraint, beside its 6-dof fields; the
// record's six entries of each as a linear and an angular triple.
struct SixDofSpringFields : SixDofFields {
    Flags3 linear_spring_enabled = {false, false, false};
    Flags3 angular_spring_enabled = {false, false, false};
    Vec3 linear_equilibrium_point;
    Vec3 angular_equilibrium_point;  // degrees
    Vec3 linear_spring_stiffness;
    Vec3 angular_spring_stiffness;
    Vec3 linear_spring_damping = {1.0, 1.0, 1.0};
    Vec3 angular_spring_damping = {1.0, 1.0, 1.0};
};

// A 6-dof spring 2 constraint: every axis has its limit (the Constraint's),
// bounce, stop and motor ERP and CFM, motor, servo and spring.
struct SixDofSpring2Fields {
    std::int32_t rotate_order = 0;  // Bullet's RotateOrder, RO_XYZ to RO_ZYX
    Vec3 linear_bounce;
    Vec3 angular_bounce;
    Vec3 linear_stop_erp = {0.2f, 0.2f, 0.2f};
    Vec3 angular_stop_erp = {0.2f, 0.2f, 0.2f};
    Vec3 linear_stop_cfm;
    Vec3 angular_stop_cfm;
    Vec3 linear_motor_erp = {0.9f, 0.9f, 0.9f};
    Vec3 angular_motor_erp = {0.9f, 0.9f, 0.9f};
    Vec3 linear_motor_cfm;
    Vec3 angular_motor_cfm;
    Flags3 linear_enable_motor = {false, false, false};
    Flags3 angular_enable_motor = {false, false, false};
    Vec3 linear_target_velocity;
    Vec3 angular_target_velocity;  // radians/s
    Vec3 linear_max_motor_force;
    Vec3 angular_max_motor_force = {6.0, 6.0, 6.0};
    Flags3 linear_servo_motor = {false, false, false};
    Flags3 angular_servo_motor = {false, false, false};
    Vec3 linear_servo_target;
    Vec3 angular_servo_target;  // degrees
    Flags3 linear_enable_spring = {false, false, false};
    Flags3 angular_enable_spring = {false, false, false};
    Vec3 linear_spring_stiffness;
    Vec3 angular_spring_stiffness;
    Flags3 linear_spring_stiffness_limited = {false, false, false};
    Flags3 angular_spring_stiffness_limited = {false, false, false};
    Vec3 linear_spring_damping;
    Vec3 angular_spring_damping;
    Flags3 linear_spring_damping_limited = {false, false, false};
    Flags3 angular_spring_damping_limited = {false, false, false};
    Vec3 linear_equilibrium_point;
    Vec3 angular_equilibrium_point;  // degrees
};

// Bullet's btFixedConstraint: a 6-dof spring 2 constraint of Bullet's
// defaults whose every limit is 0, which it is written as.
struct FixedFields {};

// Bullet's gear constructor takes both axes, and its record always holds
// them: they have no default.
struct GearFields {
    Vec3 axis_in_a;
    Vec3 axis_in_b;
    double ratio = 1.0;
};

using ConstraintFields = std::variant<SixDofFields, HingeFields, Point2PointFields, SliderFields, ConeTwistFields,
                                      SixDofSpringFields, SixDofSpring2Fields, FixedFields, GearFields>;

// One key of a kind's fields: exactly one member. Angles are held in
// doubles, as no 32-bit number of degrees gives back every 32-bit number of
// radians.
template <typename Fields>
struct FieldKey {
    const char* key;
    double Fields::*number = nullptr;
    bool Fields::*flag = nullptr;
    Vec3 Fields::*vector = nullptr;
    Flags3 Fields::*flags = nullptr;
    std::int32_t Fields::*integer = nullptr;
    bool angle = false;
    bool required = false;  // no default: a document gives it, the writer always writes it
};

template <typename Fields>
constexpr FieldKey<Fields> number_key(const char* key, double Fields::*member) {
    return {key, member, nullptr, nullptr, nullptr, nullptr, false};
}
template <typename Fields>
constexpr FieldKey<Fields> angle_key(const char* key, double Fields::*member) {
    return {key, member, nullptr, nullptr, nullptr, nullptr, true};
}
template <typename Fields>
constexpr FieldKey<Fields> flag_key(const char* key, bool Fields::*member) {
    return {key, nullptr, member, nullptr, nullptr, nullptr, false};
}
template <typename Fields>
constexpr FieldKey<Fields> vector_key(const char* key, Vec3 Fields::*member) {
    return {key, nullptr, nullptr, member, nullptr, nullptr, false};
}
template <typename Fields>
constexpr FieldKey<Fields> angles_key(const char* key, Vec3 Fields::*member) {
    return {key, nullptr, nullptr, member, nullptr, nullptr, true};
}
template <typename Fields>
constexpr FieldKey<Fields> flags_key(const char* key, Flags3 Fields::*member) {
    return {key, nullptr, nullptr, nullptr, member, nullptr, false};
}
template <typename Fields>
constexpr FieldKey<Fields> integer_key(const char* key, std::int32_t Fields::*member) {
    return {key, nullptr, nullptr, nullptr, nullptr, member, false};
}

template <typename Fields>
constexpr FieldKey<Fields> required_vector_key(const char* key, Vec3 Fields::*member) {
    return {key, nullptr, nullptr, member, nullptr, nullptr, false, true};
}

// The keys of every kind's head, in document order.
constexpr FieldKey<ConstraintState> STATE_KEYS[] = {
    flag_key("enabled", &ConstraintState::enabled),
    flag_key("disable_collisions", &ConstraintState::disable_collisions),
    number_key("breaking_impulse_threshold", &ConstraintState::breaking_impulse_threshold),
    integer_key("solver_iterations", &ConstraintState::solver_iterations),
    number_key("debug_draw_size", &ConstraintState::debug_draw_size),
    integer_key("user_constraint_type", &ConstraintState::user_constraint_type),
    integer_key("user_constraint_id", &ConstraintState::user_constraint_id),
    flag_key("needs_feedback", &ConstraintState::needs_feedback),
    number_key("applied_impulse", &ConstraintState::applied_impulse),
};

// The keys of each kind in document order.
constexpr FieldKey<SixDofFields> SIX_DOF_KEYS[] = {
    flag_key("use_linear_reference_frame_a", &SixDofFields::use_linear_reference_frame_a),
    flag_key("use_offset_for_constraint_frame", &SixDofFields::use_offset_for_constraint_frame),
};
constexpr FieldKey<HingeFields> HINGE_KEYS[] = {
    angle_key("lower_limit", &HingeFields::lower_limit),
    angle_key("upper_limit", &HingeFields::upper_limit),
    number_key("limit_softness", &HingeFields::limit_softness),
    number_key("bias_factor", &HingeFields::bias_factor),
    number_key("relaxation_factor", &HingeFields::relaxation_factor),
    flag_key("enable_angular_motor", &HingeFields::enable_angular_motor),
    number_key("motor_target_velocity", &HingeFields::motor_target_velocity),
    number_key("max_motor_impulse", &HingeFields::max_motor_impulse),
    flag_key("use_reference_frame_a", &HingeFields::use_reference_frame_a),
    flag_key("angular_only", &HingeFields::angular_only),
};
constexpr FieldKey<Point2PointFields> POINT2POINT_KEYS[] = {{nullptr}};
constexpr FieldKey<SliderFields> SLIDER_KEYS[] = {
    number_key("linear_lower_limit", &SliderFields::linear_lower_limit),
    number_key("linear_upper_limit", &SliderFields::linear_upper_limit),
    angle_key("angular_lower_limit", &SliderFields::angular_lower_limit),
    angle_key("angular_upper_limit", &SliderFields::angular_upper_limit),
    flag_key("use_linear_reference_frame_a", &SliderFields::use_linear_reference_frame_a),
    flag_key("use_offset_for_constraint_frame", &SliderFields::use_offset_for_constraint_frame),
};
constexpr FieldKey<ConeTwistFields> CONE_TWIST_KEYS[] = {
    angle_key("swing_span1", &ConeTwistFields::swing_span1),
    angle_key("swing_span2", &ConeTwistFields::swing_span2),
    angle_key("twist_span", &ConeTwistFields::twist_span),
    number_key("limit_softness", &ConeTwistFields::limit_softness),
    number_key("bias_factor", &ConeTwistFields::bias_factor),
    number_key("relaxation_factor", &ConeTwistFields::relaxation_factor),
    number_key("damping", &ConeTwistFields::damping),
};

constexpr FieldKey<SixDofSpringFields> SIX_DOF_SPRING_KEYS[] = {
    flag_key<SixDofSpringFields>("use_linear_reference_frame_a", &SixDofSpringFields::use_linear_reference_frame_a),
    flag_key<SixDofSpringFields>("use_offset_for_constraint_frame",
                                 &SixDofSpringFields::use_offset_for_constraint_frame),
    flags_key("linear_spring_enabled", &SixDofSpringFields::linear_spring_enabled),
    flags_key("angular_spring_enabled", &SixDofSpringFields::angular_spring_enabled),
    vector_key("linear_equilibrium_point", &SixDofSpringFields::linear_equilibrium_point),
    angles_key("angular_equilibrium_point", &SixDofSpringFields::angular_equilibrium_point),
    vector_key("linear_spring_stiffness", &SixDofSpringFields::linear_spring_stiffness),
    vector_key("angular_spring_stiffness", &SixDofSpringFields::angular_spring_stiffness),
    vector_key("linear_spring_damping", &SixDofSpringFields::linear_spring_damping),
    vector_key("angular_spring_damping", &SixDofSpringFields::angular_spring_damping),
};
#define MORVEX_SPRING2_PAIR(maker, name) \
    maker("linear_" #name, &SixDofSpring2Fields::linear_##name), maker("angular_" #name, &SixDofSpring2Fields::angular_##name)
constexpr FieldKey<SixDofSpring2Fields> SIX_DOF_SPRING2_KEYS[] = {
    integer_key("rotate_order", &SixDofSpring2Fields::rotate_order),
    MORVEX_SPRING2_PAIR(vector_key, bounce),
    MORVEX_SPRING2_PAIR(vector_key, stop_erp),
    MORVEX_SPRING2_PAIR(vector_key, stop_cfm),
    MORVEX_SPRING2_PAIR(vector_key, motor_erp),
    MORVEX_SPRING2_PAIR(vector_key, motor_cfm),
    MORVEX_SPRING2_PAIR(flags_key, enable_motor),
    MORVEX_SPRING2_PAIR(vector_key, target_velocity),
    MORVEX_SPRING2_PAIR(vector_key, max_motor_force),
    MORVEX_SPRING2_PAIR(flags_key, servo_motor),
    vector_key("linear_servo_target", &SixDofSpring2Fields::linear_servo_target),
    angles_key("angular_servo_target", &SixDofSpring2Fields::angular_servo_target),
    MORVEX_SPRING2_PAIR(flags_key, enable_spring),
    MORVEX_SPRING2_PAIR(vector_key, spring_stiffness),
    MORVEX_SPRING2_PAIR(flags_key, spring_stiffness_limited),
    MORVEX_SPRING2_PAIR(vector_key, spring_damping),
    MORVEX_SPRING2_PAIR(flags_key, spring_damping_limited),
    vector_key("linear_equilibrium_point", &SixDofSpring2Fields::linear_equilibrium_point),
    angles_key("angular_equilibrium_point", &SixDofSpring2Fields::angular_equilibrium_point),
};
#undef MORVEX_SPRING2_PAIR
constexpr FieldKey<FixedFields> FIXED_KEYS[] = {{nullptr}};
constexpr FieldKey<GearFields> GEAR_KEYS[] = {
    required_vector_key("axis_in_a", &GearFields::axis_in_a),
    required_vector_key("axis_in_b", &GearFields::axis_in_b),
    number_key("ratio", &GearFields::ratio),
};

// The keys of a kind; a kind without keys has one entry of no key.
inline const auto& field_keys(const SixDofFields&) { return SIX_DOF_KEYS; }
inline const auto& field_keys(const HingeFields&) { return HINGE_KEYS; }
inline const auto& field_keys(const Point2PointFields&) { return POINT2POINT_KEYS; }
inline const auto& field_keys(const SliderFields&) { return SLIDER_KEYS; }
inline const auto& field_keys(const ConeTwistFields&) { return CONE_TWIST_KEYS; }
inline const auto& field_keys(const SixDofSpringFields&) { return SIX_DOF_SPRING_KEYS; }
inline const auto& field_keys(const SixDofSpring2Fields&) { return SIX_DOF_SPRING2_KEYS; }
inline const auto& field_keys(const FixedFields&) { return FIXED_KEYS; }
inline const auto& field_keys(const GearFields&) { return GEAR_KEYS; }
inline const auto& field_keys(const ConstraintState&) { return STATE_KEYS; }

// Makes the fields the alternative of the type, at its index, of defaults.
template <std::size_t Index = 0>
void start_fields(ConstraintType type, ConstraintFields& fields) {
    if constexpr (Index < std::variant_size_v<ConstraintFields>) {
        if (static_cast<std::size_t>(type) == Index)
            fields.emplace<Index>();
        else
            start_fields<Index + 1>(type, fields);
    }
}

}  // namespace morvex

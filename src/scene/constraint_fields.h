// What a physics-02 constraint record holds beside its bodies and frames,
// kind by kind, in Bullet's own names. Angles are degrees, converted in
// doubles so that a 32-bit record's radians come back bit for bit; angular
// velocities are radians/s, like a body's.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <variant>

namespace morvex {

// The value of ConstraintType is the index of its fields in ConstraintFields.
enum class ConstraintType : std::int32_t { six_dof = 0, hinge = 1, point2point = 2, slider = 3, cone_twist = 4 };

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

constexpr double radians_to_degrees(double radians) { return radians * DEGREES_PER_RADIAN; }
constexpr float degrees_to_radians(double degrees) { return static_cast<float>(degrees / DEGREES_PER_RADIAN); }

// Every kind: the head of the record, btTypedConstraintData. A document's
// constraint keeps its bodies from colliding, as physics-01 writes it.
struct ConstraintState {
    bool enabled = true;
    bool disable_collisions = true;
    double breaking_impulse_threshold = FLT_MAX;  // SIMD_INFINITY of single precision
    std::int32_t solver_iterations = -1;  // m_overrideNumSolverIterations: -1 keeps the world's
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

using ConstraintFields = std::variant<SixDofFields, HingeFields, Point2PointFields, SliderFields, ConeTwistFields>;

// One key of a kind's fields: a number or a flag. An angle is held in
// doubles, as no 32-bit number of degrees gives back every 32-bit number of
// radians.
template <typename Fields>
struct FieldKey {
    const char* key;
    double Fields::*number;
    bool Fields::*flag;
    bool angle;
};

template <typename Fields>
constexpr FieldKey<Fields> number_key(const char* key, double Fields::*member) {
    return {key, member, nullptr, false};
}
template <typename Fields>
constexpr FieldKey<Fields> angle_key(const char* key, double Fields::*member) {
    return {key, member, nullptr, true};
}
template <typename Fields>
constexpr FieldKey<Fields> flag_key(const char* key, bool Fields::*member) {
    return {key, nullptr, member, false};
}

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
constexpr FieldKey<Point2PointFields> POINT2POINT_KEYS[] = {{nullptr, nullptr, nullptr, false}};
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

// The keys of a kind; a kind without keys has one entry of no key.
inline const auto& field_keys(const SixDofFields&) { return SIX_DOF_KEYS; }
inline const auto& field_keys(const HingeFields&) { return HINGE_KEYS; }
inline const auto& field_keys(const Point2PointFields&) { return POINT2POINT_KEYS; }
inline const auto& field_keys(const SliderFields&) { return SLIDER_KEYS; }
inline const auto& field_keys(const ConeTwistFields&) { return CONE_TWIST_KEYS; }

}  // namespace morvex

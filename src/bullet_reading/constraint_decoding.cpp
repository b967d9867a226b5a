#include "bullet_reading/constraint_decoding.h"

#include <cstddef>

#include <btBulletDynamicsCommon.h>

#include "bullet_reading/serialized_transform.h"

namespace morvex {
namespace {

// The first version whose constraint records hold their state.
constexpr int STATE_VERSION = 280;

template <typename Head>
void decode_state(const Head& head, int file_version, ConstraintState& state) {
    state.disable_collisions = head.m_disableCollisionsBetweenLinkedBodies != 0;
    state.debug_draw_size = head.m_dbgDrawSize;
    state.user_constraint_type = head.m_userConstraintType;
    state.user_constraint_id = head.m_userConstraintId;
    state.needs_feedback = head.m_needsFeedback != 0;
    state.applied_impulse = head.m_appliedImpulse;
    if (file_version < STATE_VERSION) return;
    state.enabled = head.m_isEnabled != 0;
    state.breaking_impulse_threshold = head.m_breakingImpulseThreshold;
    state.solver_iterations = head.m_overrideNumSolverIterations;
}

template <typename Record>
void decode_frames(const Record& record, ConstraintRecord& target) {
    target.frame_in_a = scene_transform(record.m_rbAFrame);
    target.frame_in_b = scene_transform(record.m_rbBFrame);
}

template <typename Value>
double degrees(Value radians) {
    return radians_to_degrees(static_cast<double>(radians));
}

Vec3 degrees(const Vec3& radians) { return {degrees(radians.x), degrees(radians.y), degrees(radians.z)}; }

template <typename Record>
void decode_six_dof(const Record& record, Constraint& constraint) {
    decode_frames(record, constraint.record);
    constraint.linear_limits = {to_vec3(record.m_linearUpperLimit), to_vec3(record.m_linearLowerLimit)};
    constraint.angular_limits = {degrees(to_vec3(record.m_angularUpperLimit)),
                                 degrees(to_vec3(record.m_angularLowerLimit))};
    SixDofFields& fields = constraint.record.fields.emplace<SixDofFields>();
    fields.use_linear_reference_frame_a = record.m_useLinearReferenceFrameA != 0;
    fields.use_offset_for_constraint_frame = record.m_useOffsetForConstraintFrame != 0;
}

template <typename Record>
void decode_hinge(const Record& record, Constraint& constraint) {
    decode_frames(record, constraint.record);
    HingeFields& fields = constraint.record.fields.emplace<HingeFields>();
    fields.use_reference_frame_a = record.m_useReferenceFrameA != 0;
    fields.angular_only = record.m_angularOnly != 0;
    fields.enable_angular_motor = record.m_enableAngularMotor != 0;
    fields.motor_target_velocity = record.m_motorTargetVelocity;
    fields.max_motor_impulse = record.m_maxMotorImpulse;
    fields.lower_limit = degrees(record.m_lowerLimit);
    fields.upper_limit = degrees(record.m_upperLimit);
    fields.limit_softness = record.m_limitSoftness;
    fields.bias_factor = record.m_biasFactor;
    fields.relaxation_factor = record.m_relaxationFactor;
}

Transform pivot_frame(const Vec3& pivot) {
    Transform frame;
    frame.translation = pivot;
    return frame;
}

template <typename Record>
void decode_point2point(const Record& record, Constraint& constraint) {
    constraint.record.frame_in_a = pivot_frame(to_vec3(record.m_pivotInA));
    constraint.record.frame_in_b = pivot_frame(to_vec3(record.m_pivotInB));
    constraint.record.fields.emplace<Point2PointFields>();
}

template <typename Record>
void decode_slider(const Record& record, Constraint& constraint) {
    decode_frames(record, constraint.record);
    SliderFields& fields = constraint.record.fields.emplace<SliderFields>();
    fields.use_linear_reference_frame_a = record.m_useLinearReferenceFrameA != 0;
    fields.use_offset_for_constraint_frame = record.m_useOffsetForConstraintFrame != 0;
    fields.linear_upper_limit = record.m_linearUpperLimit;
    fields.linear_lower_limit = record.m_linearLowerLimit;
    fields.angular_upper_limit = degrees(record.m_angularUpperLimit);
    fields.angular_lower_limit = degrees(record.m_angularLowerLimit);
}

template <typename Record>
void decode_cone_twist(const Record& record, Constraint& constraint) {
    decode_frames(record, constraint.record);
    ConeTwistFields& fields = constraint.record.fields.emplace<ConeTwistFields>();
    fields.swing_span1 = degrees(record.m_swingSpan1);
    fields.swing_span2 = degrees(record.m_swingSpan2);
    fields.twist_span = degrees(record.m_twistSpan);
    fields.limit_softness = record.m_limitSoftness;
    fields.bias_factor = record.m_biasFactor;
    fields.relaxation_factor = record.m_relaxationFactor;
    fields.damping = record.m_damping;
}

template <typename Value>
Vec3 vector_of(const Value (&values)[6], int first) {
    return {values[first], values[first + 1], values[first + 2]};
}

Flags3 flags_of(const int (&values)[6], int first) {
    return {values[first] != 0, values[first + 1] != 0, values[first + 2] != 0};
}

Flags3 flags_of(const char (&values)[4]) { return {values[0] != 0, values[1] != 0, values[2] != 0}; }

// A spring's 6-dof part, its springs Bullet's defaults.
template <typename SixDofRecord>
SixDofSpringFields& decode_spring_six_dof(const SixDofRecord& record, Constraint& constraint) {
    decode_six_dof(record, constraint);
    const SixDofFields six_dof = std::get<SixDofFields>(constraint.record.fields);
    SixDofSpringFields& fields = constraint.record.fields.emplace<SixDofSpringFields>();
    static_cast<SixDofFields&>(fields) = six_dof;
    return fields;
}

// A file whose DNA has no spring record (Bullet 2.76's) can hold a 6-dof
// spring only as a plain 6-dof record of the spring's type: it holds no
// springs, and Bullet's importer gives it none.
template <typename SixDofRecord>
void decode_springless_six_dof_spring(const SixDofRecord& record, Constraint& constraint) {
    decode_spring_six_dof(record, constraint);
}

template <typename Record>
void decode_six_dof_spring(const Record& record, Constraint& constraint) {
    SixDofSpringFields& fields = decode_spring_six_dof(record.m_6dofData, constraint);
    fields.linear_spring_enabled = flags_of(record.m_springEnabled, 0);
    fields.angular_spring_enabled = flags_of(record.m_springEnabled, 3);
    fields.linear_equilibrium_point = vector_of(record.m_equilibriumPoint, 0);
    fields.angular_equilibrium_point = degrees(vector_of(record.m_equilibriumPoint, 3));
    fields.linear_spring_stiffness = vector_of(record.m_springStiffness, 0);
    fields.angular_spring_stiffness = vector_of(record.m_springStiffness, 3);
    fields.linear_spring_damping = vector_of(record.m_springDamping, 0);
    fields.angular_spring_damping = vector_of(record.m_springDamping, 3);
}

template <typename Record>
void decode_spring2_fields(const Record& record, SixDofSpring2Fields& fields) {
    fields.rotate_order = record.m_rotateOrder;
#define MORVEX_DECODE_PAIR(name, member)                             \
    fields.linear_##name = to_vec3(record.m_linear##member);         \
    fields.angular_##name = to_vec3(record.m_angular##member);
#define MORVEX_DECODE_FLAGS(name, member)                            \
    fields.linear_##name = flags_of(record.m_linear##member);        \
    fields.angular_##name = flags_of(record.m_angular##member);
    MORVEX_DECODE_PAIR(bounce, Bounce)
    MORVEX_DECODE_PAIR(stop_erp, StopERP)
    MORVEX_DECODE_PAIR(stop_cfm, StopCFM)
    MORVEX_DECODE_PAIR(motor_erp, MotorERP)
    MORVEX_DECODE_PAIR(motor_cfm, MotorCFM)
    MORVEX_DECODE_PAIR(target_velocity, TargetVelocity)
    MORVEX_DECODE_PAIR(max_motor_force, MaxMotorForce)
    MORVEX_DECODE_PAIR(servo_target, ServoTarget)
    MORVEX_DECODE_PAIR(spring_stiffness, SpringStiffness)
    MORVEX_DECODE_PAIR(spring_damping, SpringDamping)
    MORVEX_DECODE_PAIR(equilibrium_point, EquilibriumPoint)
    MORVEX_DECODE_FLAGS(enable_motor, EnableMotor)
    MORVEX_DECODE_FLAGS(servo_motor, ServoMotor)
    MORVEX_DECODE_FLAGS(enable_spring, EnableSpring)
    MORVEX_DECODE_FLAGS(spring_stiffness_limited, SpringStiffnessLimited)
    MORVEX_DECODE_FLAGS(spring_damping_limited, SpringDampingLimited)
#undef MORVEX_DECODE_PAIR
#undef MORVEX_DECODE_FLAGS
    fields.angular_servo_target = degrees(fields.angular_servo_target);
    fields.angular_equilibrium_point = degrees(fields.angular_equilibrium_point);
}

bool is_zero(const Vec3& value) { return value.x == 0.0 && value.y == 0.0 && value.z == 0.0; }

bool same_fields(const SixDofSpring2Fields& a, const SixDofSpring2Fields& b) {
    for (const auto& entry : SIX_DOF_SPRING2_KEYS) {
        if (entry.integer && a.*entry.integer != b.*entry.integer) return false;
        if (entry.flags && a.*entry.flags != b.*entry.flags) return false;
        if (entry.vector && !same_vector(a.*entry.vector, b.*entry.vector)) return false;
    }
    return true;
}

// Bullet writes a fixed constraint as a 6-dof spring 2 record of its
// defaults with every limit 0: such a record reads as "fixed".
template <typename Record>
void decode_six_dof_spring2(const Record& record, Constraint& constraint) {
    decode_frames(record, constraint.record);
    constraint.linear_limits = {to_vec3(record.m_linearUpperLimit), to_vec3(record.m_linearLowerLimit)};
    constraint.angular_limits = {degrees(to_vec3(record.m_angularUpperLimit)),
                                 degrees(to_vec3(record.m_angularLowerLimit))};
    SixDofSpring2Fields fields;
    decode_spring2_fields(record, fields);
    const bool locked = is_zero(constraint.linear_limits.upper) && is_zero(constraint.linear_limits.lower) &&
                        is_zero(constraint.angular_limits.upper) && is_zero(constraint.angular_limits.lower);
    if (locked && same_fields(fields, SixDofSpring2Fields{}))
        constraint.record.fields.emplace<FixedFields>();
    else
        constraint.record.fields = fields;
}

template <typename Record>
void decode_gear(const Record& record, Constraint& constraint) {
    GearFields& fields = constraint.record.fields.emplace<GearFields>();
    fields.axis_in_a = to_vec3(record.m_axisInA);
    fields.axis_in_b = to_vec3(record.m_axisInB);
    fields.ratio = record.m_ratio;
}

template <typename Record>
const auto& head_of(const Record& record) {
    return record.m_typeConstraintData;
}
const btTypedConstraintData& head_of(const btGeneric6DofSpringConstraintData& record) {
    return record.m_6dofData.m_typeConstraintData;
}
const btTypedConstraintDoubleData& head_of(const btGeneric6DofSpringConstraintDoubleData2& record) {
    return record.m_6dofData.m_typeConstraintData;
}

// The bytes up to the end of a record's last member: Bullet 2.82 and 2.85
// wrote their double-precision hinges without the trailing padding later
// versions have, and a record is read only up to there.
template <typename Record>
constexpr std::size_t used_size() {
    return sizeof(Record);
}
template <>
constexpr std::size_t used_size<btHingeConstraintDoubleData2>() {
    return offsetof(btHingeConstraintDoubleData2, m_padding1);
}
template <>
constexpr std::size_t used_size<btConeTwistConstraintData>() {
    return offsetof(btConeTwistConstraintData, m_pad);
}
template <>
constexpr std::size_t used_size<btGearConstraintFloatData>() {
    return offsetof(btGearConstraintFloatData, m_padding);
}

// Decodes the record when the block is one of `Record`.
template <typename Record>
bool decode_as(const LoaderBlock* block, const void* pointer, const char* type, int file_version,
               void (*decode)(const Record&, Constraint&), Constraint& constraint) {
    if (!block || block->type != type || block->size < used_size<Record>()) return false;
    const auto* record = static_cast<const Record*>(pointer);
    decode(*record, constraint);
    decode_state(head_of(*record), file_version, constraint.record.state);
    constraint.record.has_frames = true;
    return true;
}

}  // namespace

bool decode_constraint_kind(const LoaderBlock* block, const void* pointer, int file_version, Constraint& constraint) {
    const int v = file_version;
    Constraint& c = constraint;
    switch (static_cast<const btTypedConstraintData*>(pointer)->m_objectType) {
    case D6_CONSTRAINT_TYPE:
        return decode_as<btGeneric6DofConstraintData>(block, pointer, "btGeneric6DofConstraintData", v,
                                                      decode_six_dof, c) ||
               decode_as<btGeneric6DofConstraintDoubleData2>(block, pointer, "btGeneric6DofConstraintDoubleData2", v,
                                                             decode_six_dof, c);
    case HINGE_CONSTRAINT_TYPE:
        return decode_as<btHingeConstraintFloatData>(block, pointer, "btHingeConstraintFloatData", v, decode_hinge,
                                                     c) ||
               decode_as<btHingeConstraintDoubleData2>(block, pointer, "btHingeConstraintDoubleData2", v,
                                                       decode_hinge, c) ||
               decode_as<btHingeConstraintDoubleData>(block, pointer, "btHingeConstraintDoubleData", v, decode_hinge,
                                                      c);
    case POINT2POINT_CONSTRAINT_TYPE:
        return decode_as<btPoint2PointConstraintFloatData>(block, pointer, "btPoint2PointConstraintFloatData", v,
                                                           decode_point2point, c) ||
               decode_as<btPoint2PointConstraintDoubleData2>(block, pointer, "btPoint2PointConstraintDoubleData2", v,
                                                             decode_point2point, c) ||
               decode_as<btPoint2PointConstraintDoubleData>(block, pointer, "btPoint2PointConstraintDoubleData", v,
                                                            decode_point2point, c);
    case SLIDER_CONSTRAINT_TYPE:
        return decode_as<btSliderConstraintData>(block, pointer, "btSliderConstraintData", v, decode_slider, c) ||
               decode_as<btSliderConstraintDoubleData>(block, pointer, "btSliderConstraintDoubleData", v,
                                                       decode_slider, c);
    case CONETWIST_CONSTRAINT_TYPE:
        return decode_as<btConeTwistConstraintData>(block, pointer, "btConeTwistConstraintData", v,
                                                    decode_cone_twist, c) ||
               decode_as<btConeTwistConstraintDoubleData>(block, pointer, "btConeTwistConstraintDoubleData", v,
                                                          decode_cone_twist, c);
    case D6_SPRING_CONSTRAINT_TYPE:
        return decode_as<btGeneric6DofSpringConstraintData>(block, pointer, "btGeneric6DofSpringConstraintData", v,
                                                            decode_six_dof_spring, c) ||
               decode_as<btGeneric6DofSpringConstraintDoubleData2>(
                   block, pointer, "btGeneric6DofSpringConstraintDoubleData2", v, decode_six_dof_spring, c) ||
               decode_as<btGeneric6DofConstraintData>(block, pointer, "btGeneric6DofConstraintData", v,
                                                      decode_springless_six_dof_spring, c) ||
               decode_as<btGeneric6DofConstraintDoubleData2>(block, pointer, "btGeneric6DofConstraintDoubleData2", v,
                                                             decode_springless_six_dof_spring, c);
    case D6_SPRING_2_CONSTRAINT_TYPE:
        return decode_as<btGeneric6DofSpring2ConstraintData>(block, pointer, "btGeneric6DofSpring2ConstraintData", v,
                                                             decode_six_dof_spring2, c) ||
               decode_as<btGeneric6DofSpring2ConstraintDoubleData2>(
                   block, pointer, "btGeneric6DofSpring2ConstraintDoubleData2", v, decode_six_dof_spring2, c);
    case GEAR_CONSTRAINT_TYPE:
        return decode_as<btGearConstraintFloatData>(block, pointer, "btGearConstraintFloatData", v, decode_gear, c) ||
               decode_as<btGearConstraintDoubleData>(block, pointer, "btGearConstraintDoubleData", v, decode_gear, c);
    default:
        return false;
    }
}

void decode_fixed_constraint(const void* pointer, bool double_head, int file_version, const btTransform& body_a,
                             const btTransform& body_b, Constraint& constraint) {
    ConstraintRecord& record = constraint.record;
    if (double_head)
        decode_state(*static_cast<const btTypedConstraintDoubleData*>(pointer), file_version, record.state);
    else
        decode_state(*static_cast<const btTypedConstraintFloatData*>(pointer), file_version, record.state);
    btTransform shared = btTransform::getIdentity();
    shared.setOrigin(btScalar(0.5) * (body_a.getOrigin() + body_b.getOrigin()));
    record.frame_in_a = to_scene_transform(body_a.inverse() * shared);
    record.frame_in_b = to_scene_transform(body_b.inverse() * shared);
    record.has_frames = true;
    record.fields.emplace<FixedFields>();
}

}  // namespace morvex

#include "bullet_reading/constraint_decoding.h"

#include <btBulletDynamicsCommon.h>

#include "bullet_reading/serialized_transform.h"

namespace morvex {
namespace {

// The first version whose constraint records hold their state.
constexpr int STATE_VERSION = 280;

template <typename Head>
void decode_state(const Head& head, int file_version, ConstraintState& state) {
    state.disable_collisions = head.m_disableCollisionsBetweenLinkedBodies != 0;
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

// Decodes the record when the block is one of `Record`.
template <typename Record>
bool decode_as(const LoaderBlock* block, const void* pointer, const char* type, int file_version,
               void (*decode)(const Record&, Constraint&), Constraint& constraint) {
    const Record* record = as_records<Record>(block, pointer, type, 1);
    if (!record) return false;
    decode(*record, constraint);
    decode_state(record->m_typeConstraintData, file_version, constraint.record.state);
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
    default:
        return false;
    }
}

}  // namespace morvex

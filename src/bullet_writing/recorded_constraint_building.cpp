#include "bullet_writing/recorded_constraint_building.h"

#include "bullet_writing/constraint_building.h"
#include "bullet_writing/linked_constraint.h"
#include "bullet_writing/shape_building.h"
#include "bullet_writing/world_fixed_body.h"
#include "scene/enum_names.h"
#include "scene/failure.h"
#include "scene/format_text.h"

namespace morvex {
namespace {

// The two bodies and the frames in them; the world is Bullet's fixed body.
struct Sides {
    btRigidBody* body_a = nullptr;
    btRigidBody* body_b = nullptr;
    btTransform frame_in_a;
    btTransform frame_in_b;
};

bool find_side(const BuiltBodyMap& bodies, const std::string& name, bool has_body, const std::string& body_name,
               btRigidBody*& body, std::string& error) {
    if (has_body) return find_rigid_body(bodies, name, body_name, body, error);
    body = &world_fixed_body();
    return true;
}

// The side on which the importer rebuilds a constraint of the kind with one body.
bool world_side_is_a(ConstraintType type) { return type == ConstraintType::six_dof || type == ConstraintType::slider; }

// The kinds Bullet's importer rebuilds with one body at all.
bool has_one_body_form(ConstraintType type) {
    return type != ConstraintType::six_dof_spring && type != ConstraintType::six_dof_spring2 &&
           type != ConstraintType::fixed && type != ConstraintType::gear;
}

bool check_world_side(const std::string& name, const Constraint& constraint, std::string& error) {
    const ConstraintRecord& record = constraint.record;
    if (!record.has_body_a && !record.has_body_b)
        return fail(error, format_text("Constraint %s: has neither body_a_name nor body_b_name", name.c_str()));
    const ConstraintType type = constraint_type(record);
    if (!has_one_body_form(type) && !(record.has_body_a && record.has_body_b))
        return fail(error, format_text("Constraint %s: a %s constraint needs both bodies, as Bullet's importer "
                                       "rebuilds none attached to the world",
                                       name.c_str(), to_name(type)));
    const bool world_on_a = world_side_is_a(type);
    if ((world_on_a && !record.has_body_b) || (!world_on_a && !record.has_body_a))
        return fail(error, format_text("Constraint %s: a %s constraint is attached to the world by leaving out "
                                       "%s, not %s",
                                       name.c_str(), to_name(type),
                                       world_on_a ? "body_a_name" : "body_b_name",
                                       world_on_a ? "body_b_name" : "body_a_name"));
    return true;
}

// The record's frames as they are, or the world-space transform in each body.
bool find_sides(const BuiltBodyMap& bodies, const std::string& name, const Constraint& constraint, Sides& sides,
                std::string& error) {
    const ConstraintRecord& record = constraint.record;
    if (!check_world_side(name, constraint, error) ||
        !find_side(bodies, name, record.has_body_a, constraint.body_a_name, sides.body_a, error) ||
        !find_side(bodies, name, record.has_body_b, constraint.body_b_name, sides.body_b, error))
        return false;
    if (record.has_frames) {
        sides.frame_in_a = to_bt_transform(record.frame_in_a);
        sides.frame_in_b = to_bt_transform(record.frame_in_b);
        return true;
    }
    const btTransform joint = to_bt_transform(constraint.transform);
    return find_frame_in_body(name, constraint.body_a_name, *sides.body_a, joint, sides.frame_in_a, error) &&
           find_frame_in_body(name, constraint.body_b_name, *sides.body_b, joint, sides.frame_in_b, error);
}

btScalar radians(double degrees) { return degrees_to_radians(degrees); }

btVector3 radians(const Vec3& degrees) { return btVector3(radians(degrees.x), radians(degrees.y), radians(degrees.z)); }

// A hinge keeps its limit as a centre and a half range, which need not give
// back the bounds it was set with: the record gets the bounds themselves.
class LinkedHingeConstraint : public LinkedConstraint<btHingeConstraint> {
public:
    using LinkedConstraint<btHingeConstraint>::LinkedConstraint;

    void set_exact_limit(btScalar lower, btScalar upper) {
        lower_ = lower;
        upper_ = upper;
    }

    const char* serialize(void* buffer, btSerializer* serializer) const override {
        const char* struct_name = LinkedConstraint<btHingeConstraint>::serialize(buffer, serializer);
        auto* record = static_cast<btHingeConstraintFloatData*>(buffer);
        record->m_lowerLimit = lower_;
        record->m_upperLimit = upper_;
        return struct_name;
    }

private:
    btScalar lower_ = 0;
    btScalar upper_ = 0;
};

// A 6-dof kind's limits; physics-01's world-space form converts its angles as
// physics-01 does. Bullet normalises each angle into -pi..pi as it stores it.
template <typename SixDof>
void set_limits(const Constraint& constraint, SixDof& built) {
    const bool physics_01_form = !constraint.record.has_frames;
    auto angles = [&](const Vec3& degrees) { return physics_01_form ? to_radians(degrees) : radians(degrees); };
    built.setAngularLowerLimit(angles(constraint.angular_limits.lower));
    built.setAngularUpperLimit(angles(constraint.angular_limits.upper));
    built.setLinearLowerLimit(to_bt_vector(constraint.linear_limits.lower));
    built.setLinearUpperLimit(to_bt_vector(constraint.linear_limits.upper));
}

template <typename SixDof>
std::unique_ptr<SixDof> build_six_dof(const Constraint& constraint, const Sides& sides, const SixDofFields& fields) {
    auto built = std::make_unique<SixDof>(constraint.record.state.disable_collisions, *sides.body_a, *sides.body_b,
                                          sides.frame_in_a, sides.frame_in_b, fields.use_linear_reference_frame_a);
    built->setUseFrameOffset(fields.use_offset_for_constraint_frame);
    set_limits(constraint, *built);
    return built;
}

std::unique_ptr<btTypedConstraint> build_kind(const Constraint& constraint, const Sides& sides,
                                              const SixDofFields& fields) {
    return build_six_dof<LinkedSixDofConstraint>(constraint, sides, fields);
}

btScalar axis_value(const Vec3& values, int axis) {
    return btScalar(axis == 0 ? values.x : axis == 1 ? values.y : values.z);
}

std::unique_ptr<btTypedConstraint> build_kind(const Constraint& constraint, const Sides& sides,
                                              const SixDofSpringFields& fields) {
    auto built = build_six_dof<LinkedConstraint<btGeneric6DofSpringConstraint>>(constraint, sides, fields);
    for (int axis = 0; axis < 3; ++axis) {
        built->enableSpring(axis, fields.linear_spring_enabled[axis]);
        built->enableSpring(axis + 3, fields.angular_spring_enabled[axis]);
        built->setStiffness(axis, axis_value(fields.linear_spring_stiffness, axis));
        built->setStiffness(axis + 3, axis_value(fields.angular_spring_stiffness, axis));
        built->setDamping(axis, axis_value(fields.linear_spring_damping, axis));
        built->setDamping(axis + 3, axis_value(fields.angular_spring_damping, axis));
        built->setEquilibriumPoint(axis, axis_value(fields.linear_equilibrium_point, axis));
        built->setEquilibriumPoint(axis + 3, radians(axis_value(fields.angular_equilibrium_point, axis)));
    }
    return built;
}

// Axis 0 to 2 linear, 3 to 5 angular, of the values a linear and an angular triple hold.
struct AxisPair {
    const Vec3& linear;
    const Vec3& angular;
    btScalar at(int axis) const { return axis < 3 ? axis_value(linear, axis) : axis_value(angular, axis - 3); }
};

struct FlagPair {
    const Flags3& linear;
    const Flags3& angular;
    bool at(int axis) const { return axis < 3 ? linear[axis] : angular[axis - 3]; }
};

#define MORVEX_AXIS_PAIR(name) AxisPair{fields.linear_##name, fields.angular_##name}
#define MORVEX_FLAG_PAIR(name) FlagPair{fields.linear_##name, fields.angular_##name}

void set_spring2_axis(const SixDofSpring2Fields& fields, int axis, btGeneric6DofSpring2Constraint& built) {
    built.setBounce(axis, MORVEX_AXIS_PAIR(bounce).at(axis));
    built.setParam(BT_CONSTRAINT_STOP_ERP, MORVEX_AXIS_PAIR(stop_erp).at(axis), axis);
    built.setParam(BT_CONSTRAINT_STOP_CFM, MORVEX_AXIS_PAIR(stop_cfm).at(axis), axis);
    built.setParam(BT_CONSTRAINT_ERP, MORVEX_AXIS_PAIR(motor_erp).at(axis), axis);
    built.setParam(BT_CONSTRAINT_CFM, MORVEX_AXIS_PAIR(motor_cfm).at(axis), axis);
    built.enableMotor(axis, MORVEX_FLAG_PAIR(enable_motor).at(axis));
    built.setTargetVelocity(axis, MORVEX_AXIS_PAIR(target_velocity).at(axis));
    built.setMaxMotorForce(axis, MORVEX_AXIS_PAIR(max_motor_force).at(axis));
    built.setServo(axis, MORVEX_FLAG_PAIR(servo_motor).at(axis));
    built.enableSpring(axis, MORVEX_FLAG_PAIR(enable_spring).at(axis));
    built.setStiffness(axis, MORVEX_AXIS_PAIR(spring_stiffness).at(axis), MORVEX_FLAG_PAIR(spring_stiffness_limited).at(axis));
    built.setDamping(axis, MORVEX_AXIS_PAIR(spring_damping).at(axis), MORVEX_FLAG_PAIR(spring_damping_limited).at(axis));
}

#undef MORVEX_AXIS_PAIR
#undef MORVEX_FLAG_PAIR

// Bullet's setter of an angular servo target wraps it through arithmetic that
// need not give it back, and of an equilibrium point none wraps: both are
// set as they are.
void set_spring2_targets(const SixDofSpring2Fields& fields, btGeneric6DofSpring2Constraint& built) {
    for (int axis = 0; axis < 3; ++axis) {
        built.getTranslationalLimitMotor()->m_servoTarget[axis] = axis_value(fields.linear_servo_target, axis);
        built.getRotationalLimitMotor(axis)->m_servoTarget = radians(axis_value(fields.angular_servo_target, axis));
        built.setEquilibriumPoint(axis, axis_value(fields.linear_equilibrium_point, axis));
        built.setEquilibriumPoint(axis + 3, radians(axis_value(fields.angular_equilibrium_point, axis)));
    }
}

std::unique_ptr<btTypedConstraint> build_kind(const Constraint& constraint, const Sides& sides,
                                              const SixDofSpring2Fields& fields) {
    auto built = std::make_unique<LinkedConstraint<btGeneric6DofSpring2Constraint>>(
        constraint.record.state.disable_collisions, *sides.body_a, *sides.body_b, sides.frame_in_a, sides.frame_in_b,
        static_cast<RotateOrder>(fields.rotate_order));
    set_limits(constraint, *built);
    for (int axis = 0; axis < 6; ++axis) set_spring2_axis(fields, axis, *built);
    set_spring2_targets(fields, *built);
    return built;
}

std::unique_ptr<btTypedConstraint> build_kind(const Constraint& constraint, const Sides& sides, const FixedFields&) {
    return std::make_unique<LinkedConstraint<btFixedConstraint>>(constraint.record.state.disable_collisions,
                                                                 *sides.body_a, *sides.body_b, sides.frame_in_a,
                                                                 sides.frame_in_b);
}

std::unique_ptr<btTypedConstraint> build_kind(const Constraint& constraint, const Sides& sides,
                                              const GearFields& fields) {
    return std::make_unique<LinkedConstraint<btGearConstraint>>(
        constraint.record.state.disable_collisions, *sides.body_a, *sides.body_b, to_bt_vector(fields.axis_in_a),
        to_bt_vector(fields.axis_in_b), btScalar(fields.ratio));
}

std::unique_ptr<btTypedConstraint> build_kind(const Constraint& constraint, const Sides& sides,
                                              const HingeFields& fields) {
    auto built = std::make_unique<LinkedHingeConstraint>(constraint.record.state.disable_collisions, *sides.body_a,
                                                         *sides.body_b, sides.frame_in_a, sides.frame_in_b,
                                                         fields.use_reference_frame_a);
    built->setAngularOnly(fields.angular_only);
    built->enableAngularMotor(fields.enable_angular_motor, btScalar(fields.motor_target_velocity),
                              btScalar(fields.max_motor_impulse));
    built->setLimit(radians(fields.lower_limit), radians(fields.upper_limit), btScalar(fields.limit_softness),
                    btScalar(fields.bias_factor), btScalar(fields.relaxation_factor));
    built->set_exact_limit(radians(fields.lower_limit), radians(fields.upper_limit));
    return built;
}

std::unique_ptr<btTypedConstraint> build_kind(const Constraint& constraint, const Sides& sides,
                                              const Point2PointFields&) {
    return std::make_unique<LinkedConstraint<btPoint2PointConstraint>>(
        constraint.record.state.disable_collisions, *sides.body_a, *sides.body_b, sides.frame_in_a.getOrigin(),
        sides.frame_in_b.getOrigin());
}

std::unique_ptr<btTypedConstraint> build_kind(const Constraint& constraint, const Sides& sides,
                                              const SliderFields& fields) {
    auto built = std::make_unique<LinkedConstraint<btSliderConstraint>>(
        constraint.record.state.disable_collisions, *sides.body_a, *sides.body_b, sides.frame_in_a, sides.frame_in_b,
        fields.use_linear_reference_frame_a);
    built->setLowerLinLimit(btScalar(fields.linear_lower_limit));
    built->setUpperLinLimit(btScalar(fields.linear_upper_limit));
    built->setLowerAngLimit(radians(fields.angular_lower_limit));
    built->setUpperAngLimit(radians(fields.angular_upper_limit));
    built->setUseFrameOffset(fields.use_offset_for_constraint_frame);
    return built;
}

std::unique_ptr<btTypedConstraint> build_kind(const Constraint& constraint, const Sides& sides,
                                              const ConeTwistFields& fields) {
    auto built = std::make_unique<LinkedConstraint<btConeTwistConstraint>>(
        constraint.record.state.disable_collisions, *sides.body_a, *sides.body_b, sides.frame_in_a,
        sides.frame_in_b);
    built->setLimit(radians(fields.swing_span1), radians(fields.swing_span2), radians(fields.twist_span),
                    btScalar(fields.limit_softness), btScalar(fields.bias_factor), btScalar(fields.relaxation_factor));
    built->setDamping(btScalar(fields.damping));
    return built;
}

void apply_state(const ConstraintState& state, btTypedConstraint& built) {
    built.setEnabled(state.enabled);
    built.setBreakingImpulseThreshold(btScalar(state.breaking_impulse_threshold));
    built.setOverrideNumSolverIterations(state.solver_iterations);
    built.setDbgDrawSize(btScalar(state.debug_draw_size));
    built.setUserConstraintType(state.user_constraint_type);
    built.setUserConstraintId(state.user_constraint_id);
    built.enableFeedback(state.needs_feedback);
    built.internalSetAppliedImpulse(btScalar(state.applied_impulse));
}

}  // namespace

bool build_recorded_constraint(const BuiltBodyMap& bodies, const std::string& name, const Constraint& constraint,
                               std::unique_ptr<btTypedConstraint>& built, std::string& error) {
    if (name.empty()) return fail(error, "Constraint with an empty name is not supported");
    const auto* spring2 = std::get_if<SixDofSpring2Fields>(&constraint.record.fields);
    if (spring2 && (spring2->rotate_order < RO_XYZ || spring2->rotate_order > RO_ZYX))
        return fail(error, format_text("Constraint %s: rotate_order %d is none of Bullet's 0 (xyz) to 5 (zyx)",
                                       name.c_str(), spring2->rotate_order));
    Sides sides;
    if (!find_sides(bodies, name, constraint, sides, error)) return false;
    built = std::visit([&](const auto& fields) { return build_kind(constraint, sides, fields); },
                       constraint.record.fields);
    apply_state(constraint.record.state, *built);
    return true;
}

}  // namespace morvex

#include "bullet_writing/recorded_constraint_building.h"

#include "bullet_writing/constraint_building.h"
#include "bullet_writing/linked_constraint.h"
#include "bullet_writing/shape_building.h"
#include "scene/failure.h"
#include "scene/format_text.h"

namespace morvex {
namespace {

const char* const TYPE_NAMES[] = {"6dof", "hinge", "point2point", "slider", "cone_twist"};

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
    body = &btTypedConstraint::getFixedBody();
    return true;
}

// The side on which the importer rebuilds a constraint of the kind with one body.
bool world_side_is_a(ConstraintType type) { return type == ConstraintType::six_dof || type == ConstraintType::slider; }

bool check_world_side(const std::string& name, const Constraint& constraint, std::string& error) {
    const ConstraintRecord& record = constraint.record;
    if (!record.has_body_a && !record.has_body_b)
        return fail(error, format_text("Constraint %s: has neither body_a_name nor body_b_name", name.c_str()));
    const ConstraintType type = constraint_type(record);
    const bool world_on_a = world_side_is_a(type);
    if ((world_on_a && !record.has_body_b) || (!world_on_a && !record.has_body_a))
        return fail(error, format_text("Constraint %s: a %s constraint is attached to the world by leaving out "
                                       "%s, not %s",
                                       name.c_str(), TYPE_NAMES[static_cast<int>(type)],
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

std::unique_ptr<btTypedConstraint> build_kind(const Constraint& constraint, const Sides& sides,
                                              const SixDofFields& fields) {
    const bool disable = constraint.record.state.disable_collisions;
    auto built = std::make_unique<LinkedSixDofConstraint>(disable, *sides.body_a, *sides.body_b, sides.frame_in_a,
                                                          sides.frame_in_b, fields.use_linear_reference_frame_a);
    built->setUseFrameOffset(fields.use_offset_for_constraint_frame);
    if (!constraint.record.has_frames) {
        set_six_dof_limits(constraint, *built);
        return built;
    }
    built->setAngularLowerLimit(radians(constraint.angular_limits.lower));
    built->setAngularUpperLimit(radians(constraint.angular_limits.upper));
    built->setLinearLowerLimit(to_bt_vector(constraint.linear_limits.lower));
    built->setLinearUpperLimit(to_bt_vector(constraint.linear_limits.upper));
    return built;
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
}

}  // namespace

bool build_recorded_constraint(const BuiltBodyMap& bodies, const std::string& name, const Constraint& constraint,
                               std::unique_ptr<btTypedConstraint>& built, std::string& error) {
    if (name.empty()) return fail(error, "Constraint with an empty name is not supported");
    Sides sides;
    if (!find_sides(bodies, name, constraint, sides, error)) return false;
    built = std::visit([&](const auto& fields) { return build_kind(constraint, sides, fields); },
                       constraint.record.fields);
    apply_state(constraint.record.state, *built);
    return true;
}

}  // namespace morvex

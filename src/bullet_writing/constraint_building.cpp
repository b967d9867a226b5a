#include "bullet_writing/constraint_building.h"

#include "scene/failure.h"
#include "scene/format_text.h"

namespace morvex {
namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;

}  // namespace

// In 32 bits, as Bullet's own setters would take them.
btVector3 to_radians(const Vec3& degrees) {
    const btVector3 value = to_bt_vector(degrees);
    return btVector3(value.x() * DEGREES_TO_RADIANS, value.y() * DEGREES_TO_RADIANS, value.z() * DEGREES_TO_RADIANS);
}

bool find_rigid_body(const BuiltBodyMap& bodies, const std::string& name, const std::string& body_name,
                     btRigidBody*& rigid_body, std::string& error) {
    auto found = bodies.find(body_name);
    if (found == bodies.end())
        return fail(error, format_text("Constraint %s: unknown body '%s'", name.c_str(), body_name.c_str()));
    rigid_body = found->second.rigid_body.get();
    if (!rigid_body)
        return fail(error, format_text("Constraint %s: body '%s' is a collision object, which no constraint joins",
                                       name.c_str(), body_name.c_str()));
    return true;
}

// The body's world transform undone: the basis may be scaled or sheared, so
// its transpose, which btTransform::inverse uses, would not undo it. A
// singular basis has no inverse, and the joint frame no place in the body.
bool find_frame_in_body(const std::string& name, const std::string& body_name, const btRigidBody& body,
                        const btTransform& joint, btTransform& frame, std::string& error) {
    const btTransform& placement = body.getWorldTransform();
    const btMatrix3x3& basis = placement.getBasis();
    if (basis.determinant() == 0.0f)
        return fail(error, format_text("Constraint %s: body '%s' has a singular basis", name.c_str(),
                                       body_name.c_str()));
    const btMatrix3x3 inverse = basis.inverse();
    frame = btTransform(inverse * joint.getBasis(), inverse * (joint.getOrigin() - placement.getOrigin()));
    return true;
}

namespace {

void set_six_dof_limits(const Constraint& constraint, btGeneric6DofConstraint& six_dof) {
    // Bullet normalises each angle into -pi..pi as it stores it.
    six_dof.setAngularLowerLimit(to_radians(constraint.angular_limits.lower));
    six_dof.setAngularUpperLimit(to_radians(constraint.angular_limits.upper));
    six_dof.setLinearLowerLimit(to_bt_vector(constraint.linear_limits.lower));
    six_dof.setLinearUpperLimit(to_bt_vector(constraint.linear_limits.upper));
}

}  // namespace

bool build_constraint(const BuiltBodyMap& bodies, const std::string& name, const Constraint& constraint,
                      std::unique_ptr<LinkedSixDofConstraint>& built, std::string& error) {
    // Bullet's serializer stores a name pointer but no text for an empty name.
    if (name.empty()) return fail(error, "Constraint with an empty name is not supported");
    btRigidBody* body_a = nullptr;
    btRigidBody* body_b = nullptr;
    if (!find_rigid_body(bodies, name, constraint.body_a_name, body_a, error) ||
        !find_rigid_body(bodies, name, constraint.body_b_name, body_b, error))
        return false;
    const btTransform joint = to_bt_transform(constraint.transform);
    btTransform frame_in_a;
    btTransform frame_in_b;
    if (!find_frame_in_body(name, constraint.body_a_name, *body_a, joint, frame_in_a, error) ||
        !find_frame_in_body(name, constraint.body_b_name, *body_b, joint, frame_in_b, error))
        return false;
    auto six_dof = std::make_unique<LinkedSixDofConstraint>(true, *body_a, *body_b, frame_in_a, frame_in_b, true);
    set_six_dof_limits(constraint, *six_dof);
    built = std::move(six_dof);
    return true;
}

}  // namespace morvex

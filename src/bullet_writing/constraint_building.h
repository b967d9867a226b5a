// Scene Constraint -> 6-dof constraint between two built bodies.
#pragma once

#include <memory>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "bullet_writing/body_building.h"
#include "bullet_writing/linked_constraint.h"
#include "scene/scene.h"

namespace morvex {

// The body of the name; false with the message in `error` when there is none.
bool find_rigid_body(const BuiltBodyMap& bodies, const std::string& name, const std::string& body_name,
                     btRigidBody*& rigid_body, std::string& error);

// The world-space joint frame in the body's local coordinates; false with the
// message in `error` where the body's basis is singular.
bool find_frame_in_body(const std::string& name, const std::string& body_name, const btRigidBody& body,
                        const btTransform& joint, btTransform& frame, std::string& error);

// Degrees to radians in 32 bits, as physics-01 converts its 6-dof limits.
btVector3 to_radians(const Vec3& degrees);

// The world-space joint frame becomes a frame in each body's local
// coordinates; angular limits go from degrees to radians. On an empty name or
// a body missing from `bodies` it returns false with the message in `error`.
bool build_constraint(const BuiltBodyMap& bodies, const std::string& name, const Constraint& constraint,
                      std::unique_ptr<LinkedSixDofConstraint>& built, std::string& error);

}  // namespace morvex

// Scene Constraint -> 6-dof constraint between two built bodies.
#pragma once

#include <memory>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "bullet_writing/body_building.h"
#include "bullet_writing/linked_constraint.h"
#include "scene/scene.h"

namespace morvex {

// The world-space joint frame becomes a frame in each body's local
// coordinates; angular limits go from degrees to radians. On an empty name or
// a body missing from `bodies` it returns false with the message in `error`.
bool build_constraint(const BuiltBodyMap& bodies, const std::string& name, const Constraint& constraint,
                      std::unique_ptr<LinkedSixDofConstraint>& built, std::string& error);

}  // namespace morvex

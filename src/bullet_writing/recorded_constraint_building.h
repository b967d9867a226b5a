// Scene Constraint of physics-02 -> the Bullet constraint of its kind, made
// with Bullet's own constructors and setters, one side possibly the world.
#pragma once

#include <memory>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "bullet_writing/body_building.h"
#include "scene/scene.h"

namespace morvex {

// Bullet's one-body constructors put the world on side B of a point2point,
// hinge and cone twist, and on side A of a 6-dof and a slider, and Bullet's
// importer rebuilds only those; it rebuilds no 6-dof spring, 6-dof spring 2,
// fixed or gear constraint with one body. On an empty name, a body missing
// from `bodies`, the world on another side or a rotation order Bullet does
// not have it returns false with the message in `error`.
bool build_recorded_constraint(const BuiltBodyMap& bodies, const std::string& name, const Constraint& constraint,
                               std::unique_ptr<btTypedConstraint>& built, std::string& error);

}  // namespace morvex

// Gravity and the coordinate system: the world record of a Bullet file holds
// a gravity vector, the only hint of an up axis that Bullet's format has.
#pragma once

#include "scene/scene.h"

namespace morvex {

// Bullet's own: a new btDiscreteDynamicsWorld has (0, -10, 0).
constexpr float GRAVITY_MAGNITUDE = 10.0f;

// Gravity of Bullet's magnitude along the negative of the one axis named up;
// with no such axis, or several, Bullet's default (0, -10, 0).
Vec3 scene_gravity(const CoordinateSystem& coordinate_system);

// The coordinate system whose up axis gravity points straight down, when it
// points along the negative of exactly one axis: -Y gives (right, up,
// backward), -Z (right, backward, up), -X (up, backward, right). False for
// zero gravity, gravity along a positive axis and gravity along no single axis.
bool coordinate_system_of_gravity(const Vec3& gravity, CoordinateSystem& coordinate_system);

}  // namespace morvex

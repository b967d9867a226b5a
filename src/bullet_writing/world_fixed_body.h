// Bullet's fixed body, which stands for the world on one side of a
// constraint, is one static object that every conversion on every thread
// shares. Bullet's getFixedBody() writes its mass properties on each call:
// it is called once, for the body's address. Removing a constraint from a
// world writes the flag of the body's constraint list: that is done under
// world_fixed_body_mutex(). Conversions otherwise only read the body.
#pragma once

#include <mutex>

#include <btBulletDynamicsCommon.h>

namespace morvex {

btRigidBody& world_fixed_body();

std::mutex& world_fixed_body_mutex();

}  // namespace morvex

// Scene Body -> btRigidBody, with the checks that keep Bullet away from
// scenes it cannot hold.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <btBulletDynamicsCommon.h>

#include "bullet_writing/shape_building.h"
#include "scene/scene.h"

namespace morvex {

// Everything made for one Body: its rigid body, or for a plain collision
// object that object, the other pointer null. The body goes before the
// shapes it points to.
struct BuiltBody {
    BuiltShape shape;
    std::unique_ptr<btRigidBody> rigid_body;
    std::unique_ptr<btCollisionObject> collision_object;
};

// Keyed by views of the Scene's own names, in the Scene's name order.
using BuiltBodyMap = std::map<std::string_view, BuiltBody>;

// Checks the body and makes its shape and its rigid body or collision
// object, not yet in any world.
// On a body that cannot be built it returns false with the message in
// `error` and has made nothing.
bool build_body(const std::string& name, const Body& body, BuiltBody& built, std::string& error);

}  // namespace morvex

// The state of a physics-02 body beyond physics-01: set on its rigid body
// through Bullet's own setters, each only where it differs from what Bullet
// gives the body anyway, so that a physics-01 body's bytes stay as they were.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "scene/scene.h"

namespace morvex {

// Before the body is added to a world.
void apply_body_state(const Body& body, btRigidBody& rigid_body);
// The settings a plain collision object shares with a rigid body.
void apply_collision_state(const BodyCollision& collision, btCollisionObject& object);

// Adds the body to the world with its collision filter, then sets what
// adding it decides: its gravity and its activation state.
void add_rigid_body(btDiscreteDynamicsWorld& world, const Body& body, btRigidBody& rigid_body);
// The same for a plain collision object.
void add_collision_object(btDiscreteDynamicsWorld& world, const Body& body, btCollisionObject& object);

}  // namespace morvex

// The dynamics world a scene is built in for serialization only: it is never
// stepped and keeps Bullet's default settings but for its gravity, which the
// writer sets, and a broadphase that finds no pairs (the bytes are those of
// the default one).
#pragma once

#include <memory>

#include <btBulletDynamicsCommon.h>

#include "bullet_writing/one_copy_serializer.h"
#include "bullet_writing/pairless_broadphase.h"

namespace morvex {

// Destroyed in reverse order: the serializer, then the world before the
// solver, dispatcher, configuration and broadphase it uses.
struct WorldObjects {
    std::unique_ptr<PairlessBroadphase> broadphase;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<OneCopySerializer> serializer;
};

void create_world_objects(WorldObjects& objects);

// Deletes all but the serializer, whose chunks outlive the world.
void delete_world(WorldObjects& objects);

}  // namespace morvex

// Fills a dynamics world from a Scene: every rigid body, every plain
// collision object, then every constraint, in the scene's order, each named
// in the serializer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "bullet_writing/body_building.h"
#include "scene/scene.h"

namespace morvex {

// Owns what it built; the world and the serializer belong to the caller and
// must outlive it. Destruction first takes everything out of the world, then
// deletes the constraints, then the bodies they join.
struct WorldBuilder {
    BuiltBodyMap built_bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> owned_constraints;
    btDiscreteDynamicsWorld* world;
    btSerializer* serializer;

    WorldBuilder(btDiscreteDynamicsWorld& world, btSerializer& serializer);
    WorldBuilder(const WorldBuilder&) = delete;
    WorldBuilder& operator=(const WorldBuilder&) = delete;
    ~WorldBuilder();
};

// The serializer keeps pointers to the Scene's names and a mesh interface to
// its index arrays: the Scene must outlive serialization. On the first body or
// constraint that cannot be built it returns false with the message in
// `error`; what was built before stays in the world and in the builder.
bool build_world(WorldBuilder& builder, const Scene& scene, std::string& error);

}  // namespace morvex

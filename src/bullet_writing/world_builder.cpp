/*
 * Turns a Scene's bodies and constraints into Bullet objects that the builder owns and that the
 * world and the serializer point to. Bodies go in first because build_constraint is given the map
 * of built bodies. The first failure stops the run and leaves earlier objects in place, to be
 * taken out of the world by the builder's destructor.
 */
#include "bullet_writing/world_builder.h"

#include "bullet_writing/constraint_building.h"
#include "bullet_writing/world_detaching.h"

namespace morvex {
namespace {

// Ownership is settled before the world sees an object, so a throwing
// allocation never leaves an unowned object in the world.
bool add_bodies(WorldBuilder& builder, const BodyMap& bodies, std::string& error) {
    for (const auto& [name, body] : bodies) {
        BuiltBody built;
        if (!build_body(name, body, built, error)) return false;
        // Both raw pointers are taken before built is moved from; the move hands over ownership
        // and leaves the objects at the same addresses.
        btRigidBody* rigid_body = built.rigid_body.get();
        btCollisionShape* shape = built.shape.collision_shape.get();
        // Names come in ascending order, so each new entry belongs at the end and the hint spares
        // the tree search.
        builder.built_bodies.emplace_hint(builder.built_bodies.end(), name, std::move(built));
        builder.serializer->registerNameForPointer(shape, name.c_str());
        builder.serializer->registerNameForPointer(rigid_body, name.c_str());
        builder.world->addRigidBody(rigid_body);
    }
    return true;
}

bool add_constraints(WorldBuilder& builder, const ConstraintMap& constraints, std::string& error) {
    builder.owned_constraints.reserve(constraints.size());
    for (const auto& [name, constraint] : constraints) {
        std::unique_ptr<LinkedSixDofConstraint> built;
        if (!build_constraint(builder.built_bodies, name, constraint, built, error)) return false;
        LinkedSixDofConstraint* added = built.get();
        builder.owned_constraints.push_back(std::move(built));
        builder.serializer->registerNameForPointer(added, name.c_str());
        add_linked_constraint(*builder.world, *added);
    }
    return true;
}

}  // namespace

WorldBuilder::WorldBuilder(btDiscreteDynamicsWorld& world, btSerializer& serializer)
    : world(&world), serializer(&serializer) {}

WorldBuilder::~WorldBuilder() { detach_all(*world, built_bodies, owned_constraints); }

bool build_world(WorldBuilder& builder, const Scene& scene, std::string& error) {
    return add_bodies(builder, scene.bodies, error) && add_constraints(builder, scene.constraints, error);
}

}  // namespace morvex

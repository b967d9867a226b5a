#include "bullet_writing/world_builder.h"

#include "bullet_writing/body_state.h"
#include "bullet_writing/constraint_building.h"
#include "bullet_writing/world_detaching.h"

namespace morvex {
namespace {

// Ownership is settled before the world sees an object, so a throwing
// allocation never leaves an unowned object in the world.
bool add_body(WorldBuilder& builder, const std::string& name, const Body& body, std::string& error) {
    BuiltBody built;
    if (!build_body(name, body, built, error)) return false;
    btRigidBody* rigid_body = built.rigid_body.get();
    btCollisionShape* shape = built.shape.collision_shape.get();
    builder.built_bodies.emplace_hint(builder.built_bodies.end(), name, std::move(built));
    builder.serializer->registerNameForPointer(shape, name.c_str());
    builder.serializer->registerNameForPointer(rigid_body, name.c_str());
    add_rigid_body(*builder.world, body, *rigid_body);
    return true;
}

bool add_constraint(WorldBuilder& builder, const std::string& name, const Constraint& constraint,
                    std::string& error) {
    std::unique_ptr<LinkedSixDofConstraint> built;
    if (!build_constraint(builder.built_bodies, name, constraint, built, error)) return false;
    LinkedSixDofConstraint* added = built.get();
    builder.owned_constraints.push_back(std::move(built));
    builder.serializer->registerNameForPointer(added, name.c_str());
    add_linked_constraint(*builder.world, *added);
    return true;
}

}  // namespace

WorldBuilder::WorldBuilder(btDiscreteDynamicsWorld& world, btSerializer& serializer)
    : world(&world), serializer(&serializer) {}

WorldBuilder::~WorldBuilder() { detach_all(*world, built_bodies, owned_constraints); }

bool build_world(WorldBuilder& builder, const Scene& scene, std::string& error) {
    if (!visit_in_order(scene, scene.bodies, scene.body_order, [&](const BodyMap::value_type& entry) {
            return add_body(builder, entry.first, entry.second, error);
        }))
        return false;
    builder.owned_constraints.reserve(scene.constraints.size());
    return visit_in_order(scene, scene.constraints, scene.constraint_order,
                          [&](const ConstraintMap::value_type& entry) {
                              return add_constraint(builder, entry.first, entry.second, error);
                          });
}

}  // namespace morvex

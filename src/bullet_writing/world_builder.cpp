#include "bullet_writing/world_builder.h"

#include "bullet_writing/body_state.h"
#include "bullet_writing/constraint_building.h"
#include "bullet_writing/linked_constraint.h"
#include "bullet_writing/recorded_constraint_building.h"
#include "bullet_writing/world_detaching.h"

namespace morvex {
namespace {

// Ownership is settled before the world sees an object, so a throwing
// allocation never leaves an unowned object in the world.
bool add_body(WorldBuilder& builder, const std::string& name, const Body& body, std::string& error) {
    BuiltBody built;
    if (!build_body(name, body, built, error)) return false;
    btRigidBody* rigid_body = built.rigid_body.get();
    btCollisionObject* collision_object = built.collision_object.get();
    btCollisionShape* shape = built.shape.collision_shape.get();
    builder.built_bodies.emplace_hint(builder.built_bodies.end(), name, std::move(built));
    builder.serializer->registerNameForPointer(shape, name.c_str());
    if (collision_object) {
        builder.serializer->registerNameForPointer(collision_object, name.c_str());
        add_collision_object(*builder.world, body, *collision_object);
        return true;
    }
    builder.serializer->registerNameForPointer(rigid_body, name.c_str());
    add_rigid_body(*builder.world, body, *rigid_body);
    return true;
}

// physics-01 knows 6-dof constraints only, whose bodies never collide.
bool build_any_constraint(const WorldBuilder& builder, const Scene& scene, const std::string& name,
                          const Constraint& constraint, std::unique_ptr<btTypedConstraint>& built,
                          std::string& error) {
    if (scene.schema == DocumentSchema::physics_02)
        return build_recorded_constraint(builder.built_bodies, name, constraint, built, error);
    std::unique_ptr<LinkedSixDofConstraint> six_dof;
    if (!build_constraint(builder.built_bodies, name, constraint, six_dof, error)) return false;
    built = std::move(six_dof);
    return true;
}

bool add_constraint(WorldBuilder& builder, const Scene& scene, const std::string& name, const Constraint& constraint,
                    std::string& error) {
    std::unique_ptr<btTypedConstraint> built;
    if (!build_any_constraint(builder, scene, name, constraint, built, error)) return false;
    btTypedConstraint* added = built.get();
    builder.owned_constraints.push_back(std::move(built));
    builder.serializer->registerNameForPointer(added, name.c_str());
    const bool disable_collisions =
        scene.schema != DocumentSchema::physics_02 || constraint.record.state.disable_collisions;
    add_linked_constraint(*builder.world, *added, disable_collisions);
    return true;
}

}  // namespace

WorldBuilder::WorldBuilder(btDiscreteDynamicsWorld& world, btSerializer& serializer)
    : world(&world), serializer(&serializer) {}

WorldBuilder::~WorldBuilder() { detach_all(*world, built_bodies, owned_constraints); }

// The rigid bodies, then the plain collision objects, each in the scene's
// order: a Bullet file holds them so, and its importer builds them so.
bool build_world(WorldBuilder& builder, const Scene& scene, std::string& error) {
    for (const bool collision_objects : {false, true})
        if (!visit_in_order(scene, scene.bodies, scene.body_order, [&](const BodyMap::value_type& entry) {
                return entry.second.collision_object != collision_objects ||
                       add_body(builder, entry.first, entry.second, error);
            }))
            return false;
    builder.owned_constraints.reserve(scene.constraints.size());
    return visit_in_order(scene, scene.constraints, scene.constraint_order,
                          [&](const ConstraintMap::value_type& entry) {
                              return add_constraint(builder, scene, entry.first, entry.second, error);
                          });
}

}  // namespace morvex

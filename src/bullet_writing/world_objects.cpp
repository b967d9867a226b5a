/*
 * Creates the parts of a Bullet world in the order they depend on one another and deletes them in
 * reverse.
 */
#include "bullet_writing/world_objects.h"

namespace morvex {

void create_world_objects(WorldObjects& objects) {
    objects.broadphase = std::make_unique<PairlessBroadphase>();
    btDefaultCollisionConstructionInfo construction_info;
    objects.configuration = std::make_unique<btDefaultCollisionConfiguration>(construction_info);
    objects.dispatcher = std::make_unique<btCollisionDispatcher>(objects.configuration.get());
    objects.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The world keeps these raw pointers without owning them, so all four parts must exist first.
    objects.world = std::make_unique<btDiscreteDynamicsWorld>(objects.dispatcher.get(), objects.broadphase.get(),
                                                              objects.solver.get(), objects.configuration.get());
    objects.serializer = std::make_unique<OneCopySerializer>();
}

void delete_world(WorldObjects& objects) {
    // The world's destructor still calls the broadphase and dispatcher for objects left in it.
    objects.world.reset();
    objects.solver.reset();
    objects.dispatcher.reset();
    objects.configuration.reset();
    objects.broadphase.reset();
}

}  // namespace morvex

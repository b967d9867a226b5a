#include "bullet_writing/world_detaching.h"

#include <algorithm>
#include <mutex>

#include "bullet_writing/world_fixed_body.h"

namespace morvex {
namespace {

// In a world whose broadphase keeps pairs (Bullet's default one, which the
// tests build for comparison), removing an object makes the pair cache scan
// every overlapping pair for it; with the pairs gone first, each removal finds
// none to scan. The pairless broadphase has none to drop.
struct EveryPair : btOverlapCallback {
    bool processOverlap(btBroadphasePair&) override { return true; }
};

void drop_overlapping_pairs(btDiscreteDynamicsWorld& world) {
    EveryPair every_pair;
    world.getBroadphase()->getOverlappingPairCache()->processAllOverlappingPairs(&every_pair, world.getDispatcher());
}

// The world keeps non-static bodies in an array in the order they were added
// and searches it front to back; a removal swaps the last element into the
// found slot. Taking the first, then the rest from the last backwards, finds
// each body in the first slot. A static body is in no such array, but the
// search for it runs through the whole array, so they go after it is empty,
// with the plain collision objects, which are in none either.
void remove_bodies(btDiscreteDynamicsWorld& world, const BuiltBodyMap& bodies) {
    auto is_moving = [](const BuiltBodyMap::value_type& entry) {
        const btRigidBody* rigid_body = entry.second.rigid_body.get();
        return rigid_body && !rigid_body->isStaticObject();
    };
    auto first = bodies.begin();
    while (first != bodies.end() && !is_moving(*first)) ++first;
    if (first != bodies.end()) {
        world.removeRigidBody(first->second.rigid_body.get());
        for (auto entry = bodies.rbegin(); entry.base() != std::next(first); ++entry)
            if (is_moving(*entry)) world.removeRigidBody(entry->second.rigid_body.get());
    }
    for (const auto& entry : bodies) {
        if (is_moving(entry)) continue;
        if (entry.second.rigid_body)
            world.removeRigidBody(entry.second.rigid_body.get());
        else
            world.removeCollisionObject(entry.second.collision_object.get());
    }
}

// The constraint array is searched and shrunk the same way.
void remove_constraints(btDiscreteDynamicsWorld& world,
                        const std::vector<std::unique_ptr<btTypedConstraint>>& constraints) {
    if (constraints.empty()) return;
    const btRigidBody* fixed_body = &world_fixed_body();
    const bool on_the_world = std::any_of(constraints.begin(), constraints.end(), [&](const auto& constraint) {
        return &constraint->getRigidBodyA() == fixed_body || &constraint->getRigidBodyB() == fixed_body;
    });
    std::unique_lock<std::mutex> lock(world_fixed_body_mutex(), std::defer_lock);
    if (on_the_world) lock.lock();
    world.removeConstraint(constraints.front().get());
    for (std::size_t i = constraints.size() - 1; i > 0; --i) world.removeConstraint(constraints[i].get());
}

}  // namespace

void detach_all(btDiscreteDynamicsWorld& world, const BuiltBodyMap& bodies,
                const std::vector<std::unique_ptr<btTypedConstraint>>& constraints) {
    drop_overlapping_pairs(world);
    remove_bodies(world, bodies);
    remove_constraints(world, constraints);
}

}  // namespace morvex

// The broadphase of a world that is built only to be serialized: it never
// finds overlapping pairs and keeps no spatial structure, so adding and
// removing a body costs the same however the bodies lie, and bodies at one
// point cost no more than spread ones.
#pragma once

#include <btBulletCollisionCommon.h>

namespace morvex {

// What Bullet's serializer reads from a proxy (its unique id and collision
// filter) is what btDbvtBroadphase gives it: ids count up from 1 in the order
// of creation, so a world writes the same bytes with either broadphase.
class PairlessBroadphase : public btBroadphaseInterface {
public:
    PairlessBroadphase() = default;
    PairlessBroadphase(const PairlessBroadphase&) = delete;
    PairlessBroadphase& operator=(const PairlessBroadphase&) = delete;

    btBroadphaseProxy* createProxy(const btVector3& aabb_min, const btVector3& aabb_max, int shape_type,
                                   void* user_pointer, int filter_group, int filter_mask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabb_min, const btVector3& aabb_max,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabb_min, btVector3& aabb_max) const override;

    // The world is never queried or stepped: there is nothing to report.
    void rayTest(const btVector3&, const btVector3&, btBroadphaseRayCallback&, const btVector3&,
                 const btVector3&) override {}
    void aabbTest(const btVector3&, const btVector3&, btBroadphaseAabbCallback&) override {}
    void calculateOverlappingPairs(btDispatcher*) override {}
    btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
    void getBroadphaseAabb(btVector3& aabb_min, btVector3& aabb_max) const override;
    void printStats() override {}

private:
    btNullPairCache pairs_;
    int last_unique_id_ = 0;
};

}  // namespace morvex

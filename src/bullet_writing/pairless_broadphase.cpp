/*
 * Hands out plain proxies that hold a box, a filter and an id, and answers box queries from the
 * proxy alone. Each proxy lives from createProxy until destroyProxy deletes it.
 */
#include "bullet_writing/pairless_broadphase.h"

namespace morvex {

btBroadphaseProxy* PairlessBroadphase::createProxy(const btVector3& aabb_min, const btVector3& aabb_max, int,
                                                   void* user_pointer, int filter_group, int filter_mask,
                                                   btDispatcher*) {
    auto* proxy = new btBroadphaseProxy(aabb_min, aabb_max, user_pointer, filter_group, filter_mask);
    // The counter is never lowered, so an id is not reused after its proxy is destroyed.
    proxy->m_uniqueId = ++last_unique_id_;
    return proxy;
}

void PairlessBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher*) { delete proxy; }

void PairlessBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabb_min, const btVector3& aabb_max,
                                 btDispatcher*) {
    proxy->m_aabbMin = aabb_min;
    proxy->m_aabbMax = aabb_max;
}

void PairlessBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabb_min, btVector3& aabb_max) const {
    aabb_min = proxy->m_aabbMin;
    aabb_max = proxy->m_aabbMax;
}

// No overall extent is tracked, so the reported bounds span the full BT_LARGE_FLOAT range.
void PairlessBroadphase::getBroadphaseAabb(btVector3& aabb_min, btVector3& aabb_max) const {
    aabb_min.setValue(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    aabb_max.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
}

}  // namespace morvex

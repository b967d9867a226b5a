/*
 * Builds an unquantized tree, then zeroes the members and nodes the build leaves unset.
 */
#include "bullet_writing/full_precision_bvh.h"

namespace morvex {

FullPrecisionBvh::FullPrecisionBvh(btStridingMeshInterface* mesh, const btVector3& aabb_min,
                                   const btVector3& aabb_max) {
    m_bvhQuantization.setZero();
    build(mesh, false, aabb_min, aabb_max);
    // n triangles use 2n - 1 of the 2n nodes allocated: for four, node 7 is cleared.
    for (int i = m_curNodeIndex; i < m_contiguousNodes.size(); ++i) {
        btOptimizedBvhNode& spare = m_contiguousNodes[i];
        spare.m_aabbMinOrg.setZero();
        spare.m_aabbMaxOrg.setZero();
        spare.m_escapeIndex = spare.m_subPart = spare.m_triangleIndex = 0;
    }
}

}  // namespace morvex

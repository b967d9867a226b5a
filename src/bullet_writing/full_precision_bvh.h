// Bullet's BVH of full-precision nodes, for meshes with more triangles than
// the quantized one can number. Bullet leaves its quantization and the last
// node of its node array unset, yet writes both into the file: this one
// clears them, so the file holds no leftover memory and a mesh always gives
// the same bytes.
#pragma once

#include <btBulletCollisionCommon.h>

namespace morvex {

class FullPrecisionBvh : public btOptimizedBvh {
public:
    // Builds the BVH over the mesh, whose bounds are given.
    FullPrecisionBvh(btStridingMeshInterface* mesh, const btVector3& aabb_min, const btVector3& aabb_max);
};

}  // namespace morvex

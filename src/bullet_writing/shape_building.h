// Scene Shape -> Bullet collision shape, and the Transform conversions the
// rest of the writing side shares.
#pragma once

#include <memory>
#include <vector>

#include <BulletCollision/CollisionShapes/btBox2dShape.h>
#include <btBulletCollisionCommon.h>

#include "scene/scene.h"

namespace morvex {

// Everything made for one Shape. Members are destroyed in reverse order: the
// compound's child, the shape given to the body, the mesh a scaled mesh
// scales, the mesh interface, then the points the mesh interface reads.
struct BuiltShape {
    std::vector<btVector3> vertex_storage;  // hull points or mesh vertices, 16 bytes each
    std::unique_ptr<btTriangleIndexVertexArray> mesh_interface;
    std::unique_ptr<btOptimizedBvh> full_precision_bvh;  // a mesh's BVH beyond the quantized one's reach
    std::vector<BuiltShape> compound_children;          // what a compound of physics-02 holds
    std::unique_ptr<btCollisionShape> instanced_mesh;   // the BVH mesh a scaled BVH mesh scales
    std::unique_ptr<btCollisionShape> collision_shape;  // the shape itself, or the compound that offsets it
    std::unique_ptr<btCollisionShape> child_shape;      // the shape inside the compound, if any
};

// A mesh reads the Shape's index array in place: the Shape must outlive the
// BuiltShape's use (serialization included).
BuiltShape build_shape(const Shape& shape);

btVector3 to_bt_vector(const Vec3& vector);

// basis[c] becomes column c of the Bullet matrix.
btTransform to_bt_transform(const Transform& transform);

// An exact zero translation and a basis within 0.0001 of the identity.
bool is_identity(const Transform& transform);

}  // namespace morvex

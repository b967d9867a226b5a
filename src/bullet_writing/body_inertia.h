// The inverse local inertia a rigid body is written with: its shape's own for
// its mass, as btRigidBody inverts it, or the one the Scene gives it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "bullet_writing/shape_building.h"
#include "scene/scene.h"

namespace morvex {

// btRigidBody::setMassProps: each component inverted, 0 where it is 0.
btVector3 inverted_inertia(const btVector3& inertia);

// The shape as the writer builds it, to ask for the inertia of several
// masses; false for a shape holding a BVH mesh, scaled or not, which the
// writer moves on no body (Bullet gives such a mesh no inertia). A GImpact
// mesh is built: its inertia follows from its bounds.
bool build_inertia_shape(const Shape& shape, BuiltShape& built);

// What the writer gives a body of the shape (built as above, or not) and mass
// without a local inertia of its own; none for a mass of 0.
btVector3 own_inverse_inertia(const BuiltShape* built, float mass);

// A Scene's local inertia as the record's inverse: each component's inverse
// in doubles, narrowed; a component that is 0 in 32 bits stays that 0.
btVector3 inverse_of_local_inertia(const Vec3& inertia);

}  // namespace morvex

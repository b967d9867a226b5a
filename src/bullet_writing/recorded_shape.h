// Bullet's setters of a box's, cylinder's and capsule's margin and scaling
// recompute the dimensions (or, for a capsule's margin, do nothing), which
// changes the last bits of what a record held: these shapes take the record's
// fields as they are given.
#pragma once

#include <btBulletCollisionCommon.h>

namespace morvex {

template <typename BulletShape>
class RecordedShape : public BulletShape {
public:
    using BulletShape::BulletShape;

    void keep_dimensions(const btVector3& dimensions) { this->m_implicitShapeDimensions = dimensions; }
    void keep_margin(btScalar margin) { this->m_collisionMargin = margin; }
    // As Bullet's setter takes it for convex shapes.
    void keep_scaling(const btVector3& scaling) { this->m_localScaling = scaling.absolute(); }
};

}  // namespace morvex

// btStaticPlaneShape normalises the normal it is given, which changes the last
// bit of a normal a file holds: this one keeps the normal as it is given.
#pragma once

#include <btBulletCollisionCommon.h>

namespace morvex {

class ExactPlaneShape : public btStaticPlaneShape {
public:
    ExactPlaneShape(const btVector3& normal, btScalar constant) : btStaticPlaneShape(normal, constant) {
        m_planeNormal = normal;
    }
};

}  // namespace morvex

/*
 * Compares a placement number by number with a default Transform, which is the identity, and stops
 * at the first number that differs.
 */
#include "scene/identity_placement.h"

#include <cmath>

namespace morvex {
namespace {

constexpr double IDENTITY_TOLERANCE = 0.0001;

// NaN never counts as a difference. Measured in 32 bits, as Bullet holds the
// placement.
bool differs(double value, double identity_value) {
    // A basis value of 1.00005 differs from 1 by about 0.00005 and still counts as identity, while
    // 1.0002 does not. An infinite value counts as different.
    const float difference = static_cast<float>(value) - static_cast<float>(identity_value);
    return static_cast<double>(std::fabs(difference)) > IDENTITY_TOLERANCE;
}

bool differs(const Vec3& value, const Vec3& identity_value) {
    return differs(value.x, identity_value.x) || differs(value.y, identity_value.y) ||
           differs(value.z, identity_value.z);
}

}  // namespace

bool is_near_identity(const Transform& transform) {
    const Transform identity;
    if (differs(transform.translation, identity.translation)) return false;
    for (int row = 0; row < 3; ++row)
        if (differs(transform.basis[row], identity.basis[row])) return false;
    return true;
}

}  // namespace morvex

/*
 * Derives a gravity vector from a coordinate system, and one of three fixed coordinate systems
 * from a gravity vector. The way back is lossy: (forward, up, right) gives (0, -10, 0), which
 * reads back as (right, up, backward).
 */
#include "scene/gravity_axes.h"

namespace morvex {
namespace {

constexpr AxisDirection UP = AxisDirection::up;
constexpr AxisDirection RIGHT = AxisDirection::right;
constexpr AxisDirection BACKWARD = AxisDirection::backward;

}  // namespace

Vec3 scene_gravity(const CoordinateSystem& coordinate_system) {
    // The count keeps (up, up, right) from being taken for an X-up system: it is 2 there, and the
    // default is returned.
    const int up_axes = (coordinate_system.x == UP) + (coordinate_system.y == UP) + (coordinate_system.z == UP);
    if (up_axes == 1 && coordinate_system.x == UP) return {-GRAVITY_MAGNITUDE, 0.0f, 0.0f};
    if (up_axes == 1 && coordinate_system.z == UP) return {0.0f, 0.0f, -GRAVITY_MAGNITUDE};
    return {0.0f, -GRAVITY_MAGNITUDE, 0.0f};
}

bool coordinate_system_of_gravity(const Vec3& gravity, CoordinateSystem& coordinate_system) {
    const bool x_zero = gravity.x == 0.0f;
    const bool y_zero = gravity.y == 0.0f;
    const bool z_zero = gravity.z == 0.0f;
    if (y_zero && z_zero && gravity.x < 0.0f) {
        coordinate_system = {UP, BACKWARD, RIGHT};
        return true;
    }
    if (x_zero && z_zero && gravity.y < 0.0f) {
        coordinate_system = {RIGHT, UP, BACKWARD};
        return true;
    }
    if (x_zero && y_zero && gravity.z < 0.0f) {
        coordinate_system = {RIGHT, BACKWARD, UP};
        return true;
    }
    // The caller's coordinate system is left unchanged here.
    return false;
}

}  // namespace morvex

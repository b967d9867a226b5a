#include "gltf/shape_turns.h"

#include <cmath>

#include "gltf/transform_math.h"

namespace morvex {
namespace {

Vec3 cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 scaled(const Vec3& v, double factor) { return {v.x * factor, v.y * factor, v.z * factor}; }

}  // namespace

Transform cone_turn(const FrameMapping& mapping, Axis axis) {
    const int scene_axis = static_cast<int>(axis);
    const Transform turn = axis_turn(mapping.axis[scene_axis]);
    if (mapping.sign[scene_axis] > 0.0) return turn;
    Transform over;  // half a turn about x
    over.basis[1] = {0.0, -1.0, 0.0};
    over.basis[2] = {0.0, 0.0, -1.0};
    return compose(turn, over);
}

Transform plane_placement(const Vec3& normal, double constant) {
    Transform placement;
    const double squared = dot(normal, normal);
    if (!(squared > 0.0)) return placement;
    const Vec3 up = scaled(normal, 1.0 / std::sqrt(squared));
    const Vec3 side = std::fabs(up.x) < 0.9 ? Vec3{1.0, 0.0, 0.0} : Vec3{0.0, 0.0, 1.0};
    const Vec3 back = cross(side, up);
    const Vec3 z = scaled(back, 1.0 / std::sqrt(dot(back, back)));
    placement.basis[0] = cross(up, z);
    placement.basis[1] = up;
    placement.basis[2] = z;
    placement.translation = scaled(normal, constant / squared);
    return placement;
}

}  // namespace morvex

#include "gltf/transform_math.h"

#include <cmath>

#include "gltf/frame_mapping.h"

namespace morvex {
namespace {

constexpr double ROTATION_TOLERANCE = 1e-5;

double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vec3 apply(const Vec3 (&basis)[3], const Vec3& v) {
    return {basis[0].x * v.x + basis[1].x * v.y + basis[2].x * v.z, basis[0].y * v.x + basis[1].y * v.y + basis[2].y * v.z,
            basis[0].z * v.x + basis[1].z * v.y + basis[2].z * v.z};
}

// Zeros of either sign are the same number to ==, but not to a document.
bool same_number(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

double positive_zero(double value) { return value == 0.0 ? 0.0 : value; }

Vec3 positive_zeros(const Vec3& v) { return {positive_zero(v.x), positive_zero(v.y), positive_zero(v.z)}; }

bool same_vec3(const Vec3& a, const Vec3& b) {
    return same_number(a.x, b.x) && same_number(a.y, b.y) && same_number(a.z, b.z);
}

}  // namespace

bool is_rotation(const Vec3 (&basis)[3]) {
    for (int i = 0; i < 3; ++i) {
        // Starts at i because the dot product is symmetric: three lengths and three angles cover
        // all pairs.
        for (int j = i; j < 3; ++j) {
            if (std::fabs(dot(basis[i], basis[j]) - (i == j ? 1.0 : 0.0)) > ROTATION_TOLERANCE) return false;
        }
    }
    // The triple product is near 1 for a rotation and near -1 for a mirrored basis. A NaN slips
    // through the comparisons above, but fails this one.
    return dot(cross(basis[0], basis[1]), basis[2]) > 0.0;
}

// Shepperd's method: the largest of the four squares is taken from the
// diagonal, so the division never loses precision.
Quaternion quaternion_of(const Vec3 (&basis)[3]) {
    // The digits are row, then column, so m01 is the x part of the second basis vector.
    const double m00 = basis[0].x, m11 = basis[1].y, m22 = basis[2].z;
    const double m01 = basis[1].x, m10 = basis[0].y, m02 = basis[2].x, m20 = basis[0].z, m12 = basis[2].y,
                 m21 = basis[1].z;
    const double trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0) {
        // Here s is four times w, and in the other branches four times the component set to 0.25 *
        // s. The identity has trace 3, so s = 4 and w = 1; a half turn about x has trace -1 and
        // takes the next branch, with x = 1.
        const double s = 2.0 * std::sqrt(trace + 1.0);
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
        q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
        q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    // Normalising absorbs the small errors that is_rotation tolerates. As q and -q are the same
    // rotation, the one with w not negative is chosen.
    const double norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (q.w < 0.0) return {-q.x / norm, -q.y / norm, -q.z / norm, -q.w / norm};
    return {q.x / norm, q.y / norm, q.z / norm, q.w / norm};
}

void basis_of(const Quaternion& q, Vec3 (&basis)[3]) {
    const double norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Dividing by the squared length accepts quaternions that are not of unit length. For an
    // all-zero one s is 0, which leaves the identity.
    const double s = norm > 0.0 ? 2.0 / norm : 0.0;
    const double xx = q.x * q.x * s, yy = q.y * q.y * s, zz = q.z * q.z * s;
    const double xy = q.x * q.y * s, xz = q.x * q.z * s, yz = q.y * q.z * s;
    const double wx = q.w * q.x * s, wy = q.w * q.y * s, wz = q.w * q.z * s;
    basis[0] = {1.0 - yy - zz, xy + wz, xz - wy};
    basis[1] = {xy - wz, 1.0 - xx - zz, yz + wx};
    basis[2] = {xz + wy, yz - wx, 1.0 - xx - yy};
}

Transform axis_turn(int axis) {
    Transform turn;
    // Here y goes to x and x to -y; below, y goes to z and z to -y. The minus signs keep the turns
    // right-handed, where a plain swap of axes would mirror. Axis 1 needs no turn.
    if (axis == 0) turn.basis[0] = {0.0, -1.0, 0.0}, turn.basis[1] = {1.0, 0.0, 0.0};
    if (axis == 2) turn.basis[1] = {0.0, 0.0, 1.0}, turn.basis[2] = {0.0, -1.0, 0.0};
    return turn;
}

// Applies inner first, then outer, so the inner translation is itself turned by the outer basis;
// the arguments cannot be exchanged.
Transform compose(const Transform& outer, const Transform& inner) {
    Transform result;
    const Vec3 moved = apply(outer.basis, inner.translation);
    result.translation = {outer.translation.x + moved.x, outer.translation.y + moved.y, outer.translation.z + moved.z};
    for (int i = 0; i < 3; ++i) result.basis[i] = apply(outer.basis, inner.basis[i]);
    return result;
}

bool invert(const Transform& transform, Transform& inverse) {
    const Vec3(&b)[3] = transform.basis;
    // Each cross product is at right angles to two of the columns, and its dot product with the
    // third is the determinant. For columns (2,0,0), (0,1,0), (0,0,1) the first is (1,0,0) and the
    // determinant 2, giving 0.5.
    const Vec3 rows[3] = {cross(b[1], b[2]), cross(b[2], b[0]), cross(b[0], b[1])};
    // The inverse's rows are these cofactor vectors over the determinant.
    const double determinant = dot(b[0], rows[0]);
    // Returns before anything is written, so `inverse` keeps its old value on failure.
    if (determinant == 0.0 || !std::isfinite(determinant)) return false;
        for (int i = 0; i < 3; ++i)
        inverse.basis[i] = {component(rows[0], i) / determinant, component(rows[1], i) / determinant,
                            component(rows[2], i) / determinant};
    // From p = B q + t follows q = B^-1 p - B^-1 t, so the translation needs the inverted basis
    // and is computed after it.
    const Vec3 moved = apply(inverse.basis, transform.translation);
    inverse.translation = {-moved.x, -moved.y, -moved.z};
    return true;
}

Vec3 narrowed(const Vec3& value) {
    // The floats widen back to double on return, with the rounding kept: 0.1 becomes about
    // 0.1000000015.
    return {static_cast<float>(value.x), static_cast<float>(value.y), static_cast<float>(value.z)};
}

Transform narrowed(const Transform& transform) {
    Transform result;
    result.translation = positive_zeros(narrowed(transform.translation));
    for (int i = 0; i < 3; ++i) result.basis[i] = positive_zeros(narrowed(transform.basis[i]));
    return result;
}

Transform with_narrowed_basis(const Transform& transform) {
    Transform result = narrowed(transform);
    result.translation = positive_zeros(transform.translation);
    return result;
}

// There is no tolerance, so both sides must have been rounded alike. A NaN in either makes them
// differ, while -0.0 equals 0.0.
bool same_transform(const Transform& a, const Transform& b) {
    return same_vec3(a.translation, b.translation) && same_vec3(a.basis[0], b.basis[0]) &&
           same_vec3(a.basis[1], b.basis[1]) && same_vec3(a.basis[2], b.basis[2]);
}

}  // namespace morvex

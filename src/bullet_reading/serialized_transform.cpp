/*
 * Turns serialized Bullet transforms, alone or as a body followed by a frame, into Scene
 * transforms. Two float records become btTransforms and are multiplied by Bullet's own operator.
 * As soon as one operand holds doubles, both are copied into ExactTransform and multiplied here,
 * so that no double has to pass through btScalar. Both paths end in an overload of
 * to_scene_transform, which turns Bullet's rows into basis vectors.
 */
#include "bullet_reading/serialized_transform.h"

namespace morvex {
namespace {

// Rows of the basis and the origin, as Bullet stores them.
struct ExactTransform {
    double basis[3][3];
    double origin[3];
};

// Serves either precision because both records name their fields alike; floats widen to double
// without loss.
template <typename Data>
ExactTransform exact_transform(const Data& data) {
    ExactTransform exact;
    for (int row = 0; row < 3; ++row) {
        // Bullet's serialized vectors have four elements; the fourth is padding and is left out.
        for (int column = 0; column < 3; ++column) exact.basis[row][column] = data.m_basis.m_el[row].m_floats[column];
        exact.origin[row] = data.m_origin.m_floats[row];
    }
    return exact;
}

Transform to_scene_transform(const ExactTransform& exact) {
    Transform result;
    result.translation = {exact.origin[0], exact.origin[1], exact.origin[2]};
    // The index order swaps here: axis 0 collects basis[0][0], basis[1][0] and basis[2][0].
    for (int axis = 0; axis < 3; ++axis)
        result.basis[axis] = {exact.basis[0][axis], exact.basis[1][axis], exact.basis[2][axis]};
    return result;
}

double dot(const double (&row)[3], double x, double y, double z) { return row[0] * x + row[1] * y + row[2] * z; }

// In the order of btTransform's product: basis times basis, and the basis
// times the origin, then plus the origin.
ExactTransform compose_exact(const ExactTransform& a, const ExactTransform& b) {
    ExactTransform result;
    for (int row = 0; row < 3; ++row) {
        // Only b's origin is rotated, as it is given in a's frame. With a turned 90 degrees about
        // z at (1, 0, 0) and b at (2, 0, 0), the result is (1, 2, 0).
        result.origin[row] = dot(a.basis[row], b.origin[0], b.origin[1], b.origin[2]) + a.origin[row];
        for (int column = 0; column < 3; ++column)
            result.basis[row][column] = dot(a.basis[row], b.basis[0][column], b.basis[1][column], b.basis[2][column]);
    }
    return result;
}

template <typename A, typename B>
Transform compose_in_doubles(const A& body, const B& frame) {
    return to_scene_transform(compose_exact(exact_transform(body), exact_transform(frame)));
}

}  // namespace

btTransform read_bt_transform(const btTransformFloatData& data) {
    btTransform transform;
    transform.deSerializeFloat(data);
    return transform;
}

Transform to_scene_transform(const btTransform& transform) {
    Transform result;
    const btVector3& origin = transform.getOrigin();
    result.translation = {origin.x(), origin.y(), origin.z()};
    const btMatrix3x3& basis = transform.getBasis();
    for (int axis = 0; axis < 3; ++axis) {
        const btVector3 column = basis.getColumn(axis);
        result.basis[axis] = {column.x(), column.y(), column.z()};
    }
    return result;
}

Transform scene_transform(const btTransformFloatData& data) { return to_scene_transform(read_bt_transform(data)); }
Transform scene_transform(const btTransformDoubleData& data) { return to_scene_transform(exact_transform(data)); }

Transform compose(const btTransformFloatData& body, const btTransformFloatData& frame) {
    return to_scene_transform(read_bt_transform(body) * read_bt_transform(frame));
}
Transform compose(const btTransformFloatData& body, const btTransformDoubleData& frame) {
    return compose_in_doubles(body, frame);
}
Transform compose(const btTransformDoubleData& body, const btTransformFloatData& frame) {
    return compose_in_doubles(body, frame);
}
Transform compose(const btTransformDoubleData& body, const btTransformDoubleData& frame) {
    return compose_in_doubles(body, frame);
}

}  // namespace morvex

#include "bullet_reading/serialized_transform.h"

namespace morvex {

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

}  // namespace morvex

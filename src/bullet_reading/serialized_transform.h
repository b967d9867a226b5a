// Between Bullet's serialized transforms and the Scene's. Single-precision
// data goes through Bullet's own 32-bit arithmetic; data with doubles in it
// keeps them, composed in doubles as a double-precision Bullet composes it.
#pragma once

#include <LinearMath/btTransform.h>

#include "scene/scene.h"

namespace morvex {

btTransform read_bt_transform(const btTransformFloatData& data);

// The basis vectors of the Transform are the columns of Bullet's matrix.
Transform to_scene_transform(const btTransform& transform);

inline Vec3 to_vec3(const btVector3FloatData& data) { return {data.m_floats[0], data.m_floats[1], data.m_floats[2]}; }
inline Vec3 to_vec3(const btVector3DoubleData& data) {
    return {data.m_floats[0], data.m_floats[1], data.m_floats[2]};
}

Transform scene_transform(const btTransformFloatData& data);
Transform scene_transform(const btTransformDoubleData& data);

// A body's placement followed by a frame in the body: the frame in the world.
Transform compose(const btTransformFloatData& body, const btTransformFloatData& frame);
Transform compose(const btTransformFloatData& body, const btTransformDoubleData& frame);
Transform compose(const btTransformDoubleData& body, const btTransformFloatData& frame);
Transform compose(const btTransformDoubleData& body, const btTransformDoubleData& frame);

}  // namespace morvex

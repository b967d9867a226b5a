// Between Bullet's serialized transforms and the Scene's.
#pragma once

#include <LinearMath/btTransform.h>

#include "scene/scene.h"

namespace morvex {

btTransform read_bt_transform(const btTransformFloatData& data);

// The basis vectors of the Transform are the columns of Bullet's matrix.
Transform to_scene_transform(const btTransform& transform);

inline Vec3 to_vec3(const btVector3FloatData& data) { return {data.m_floats[0], data.m_floats[1], data.m_floats[2]}; }

}  // namespace morvex

// The kinds of shape whose collision margin a physics-02 document carries,
// with Bullet's default margin of each: those whose margin is a field of its
// own. A box's and a cylinder's margin is folded into their dimensions, a
// sphere's and a capsule's is their radius, and Bullet serializes none of a
// plane.
#pragma once

#include "scene/scene.h"

namespace morvex {

// Bullet's CONVEX_DISTANCE_MARGIN for convex shapes, none for concave ones
// and compounds.
inline bool carried_margin(ShapeType type, double& default_margin) {
    switch (type) {
        case ShapeType::cone:
        case ShapeType::hull:
        case ShapeType::multi_sphere:
            default_margin = 0.04f;
            return true;
        case ShapeType::mesh:
        case ShapeType::compound:
            default_margin = 0.0;
            return true;
        default:
            return false;
    }
}

}  // namespace morvex

// The collision margins a physics-02 document carries, and Bullet's default
// margin of the kinds whose default is one number.
#pragma once

#include "scene/scene.h"

namespace morvex {

// Every kind but planes, of which Bullet serializes no margin.
inline bool carries_margin(ShapeType type) { return type != ShapeType::none && type != ShapeType::plane; }

// Bullet's CONVEX_DISTANCE_MARGIN for cones, hulls and multi-spheres, none
// for meshes and compounds. The others' default follows from their sizes:
// a sphere's and a capsule's margin is their radius, and the constructors
// of boxes and cylinders lower 0.04 to a tenth of their smallest half extent.
inline bool fixed_default_margin(ShapeType type, double& default_margin) {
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

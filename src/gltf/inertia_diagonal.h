// A moving body's inertia as KHR_physics_rigid_bodies' inertiaDiagonal holds
// it: the principal moments about the centre of mass in the body's axes,
// which is Bullet's local inertia, the body's frame being its centre of mass.
#pragma once

#include "scene/scene.h"

namespace morvex {

// Bullet's local inertia of the body's shape and mass, in the scene's axes,
// as the Bullet writer computes it; false for a shape without one (BVH meshes).
bool shape_inertia(const Body& body, Vec3& inertia);

// The body's local inertia, or its shape's own; false where a component is
// not above 0 (0 is infinite to Bullet and to the extension, whose schema
// forbids it) or beyond a float.
bool inertia_diagonal(const Body& body, Vec3& inertia);

}  // namespace morvex

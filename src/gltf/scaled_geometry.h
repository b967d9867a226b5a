// The geometry a scaled shape collides with in Bullet, which glTF shows: a
// sphere's and a cone's sizes under their scaling (Bullet keeps them
// unscaled beside it), and the scale of a hull's or mesh's collider node.
// Boxes, cylinders and capsules hold their scaled sizes already.
#pragma once

#include "scene/scene.h"

namespace morvex {

// btSphereShape's radius: its own times the scaling's x, taken absolute.
double scaled_sphere_radius(const Shape& sphere);

// btConeShape::setLocalScaling: the height times the axis's component, the
// radius times the mean of the other two.
ConeParameters scaled_cone(const Shape& cone);

// The scaling glTF applies to a hull's points or a mesh's vertices: a hull's
// and a BVH mesh's own, a scaled BVH mesh's times its mesh's beneath, a
// GImpact mesh's own (it replaces its mesh's). False where it is none.
bool geometry_scale(const Shape& shape, Vec3& scale);

}  // namespace morvex

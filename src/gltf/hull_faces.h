// The faces of a hull's convex hull, by Bullet's hull computer
// (btConvexHullComputer). The computer works in float and puts each axis onto
// integers by the points' extent along it: a NaN point gets integers out of
// range, and the computer crashes or never finishes; an axis too thin for its
// scaling (2e-41 across) is scaled by an infinity, and the hull comes out flat
// with corners away from the points. It is given finite points only, each axis
// brought to -1..1 by its own extent, which it maps onto integers as it would
// the points themselves: any finite magnitudes, 1e-41 beside 1e38 among them,
// give it well-scaled input, and the corners are the points given.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene.h"

namespace morvex {

// Each face's corners as indices into `points`, counter-clockwise seen from
// outside. False, with no faces, when a point is not finite.
bool hull_faces(const std::vector<Vec3>& points, std::vector<std::vector<std::uint32_t>>& faces);

}  // namespace morvex

#include "gltf/hull_faces.h"

#include <cmath>

#include <LinearMath/btConvexHullComputer.h>

#include "gltf/frame_mapping.h"

namespace morvex {
namespace {

bool all_finite(const std::vector<Vec3>& points) {
    for (const Vec3& point : points) {
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return false;
    }
    return true;
}

// The points, each axis moved and scaled (in double) onto -1..1; an axis of
// no extent is 0.
std::vector<double> scaled_coordinates(const std::vector<Vec3>& points) {
    Vec3 low = points.front(), high = points.front();
    for (const Vec3& point : points) {
        for (int axis = 0; axis < 3; ++axis) {
            component(low, axis) = std::fmin(component(low, axis), component(point, axis));
            component(high, axis) = std::fmax(component(high, axis), component(point, axis));
        }
    }
    double centre[3], half_extent[3];
    for (int axis = 0; axis < 3; ++axis) {
        // Halved before the difference, which could overflow a double.
        centre[axis] = 0.5 * component(low, axis) + 0.5 * component(high, axis);
        half_extent[axis] = 0.5 * component(high, axis) - 0.5 * component(low, axis);
    }
    std::vector<double> coordinates;
    coordinates.reserve(3 * points.size());
    for (const Vec3& point : points) {
        for (int axis = 0; axis < 3; ++axis) {
            const double offset = component(point, axis) - centre[axis];
            coordinates.push_back(half_extent[axis] > 0.0 ? std::fmax(-1.0, std::fmin(1.0, offset / half_extent[axis])) : 0.0);
        }
    }
    return coordinates;
}

}  // namespace

bool hull_faces(const std::vector<Vec3>& points, std::vector<std::vector<std::uint32_t>>& faces) {
    faces.clear();
    if (!all_finite(points)) return false;
    if (points.empty()) return true;
    const std::vector<double> coordinates = scaled_coordinates(points);
    btConvexHullComputer hull;
    hull.compute(coordinates.data(), 3 * sizeof(double), static_cast<int>(points.size()), 0.0, 0.0);
    faces.resize(static_cast<std::size_t>(hull.faces.size()));
    for (int face = 0; face < hull.faces.size(); ++face) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[face]];
        const btConvexHullComputer::Edge* edge = first;
        do {
            faces[face].push_back(static_cast<std::uint32_t>(hull.original_vertex_index[edge->getSourceVertex()]));
            edge = edge->getNextEdgeOfFace();
        } while (edge != first);
    }
    return true;
}

}  // namespace morvex

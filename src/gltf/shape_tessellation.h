// Triangle meshes that render the shapes, in the shape's own frame as glTF
// holds it (capsules and cylinders along y), counter-clockwise outward, with
// unit normals.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene.h"

namespace morvex {

struct RenderMesh {
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> normals;
    std::vector<std::uint32_t> indices;
};

// A box with one zero extent is its rectangle, facing along that axis.
RenderMesh box_mesh(const Vec3& extents);
RenderMesh sphere_mesh(double radius);
RenderMesh capsule_mesh(double radius, double length);
// Of length 0, the disc, facing +y.
RenderMesh cylinder_mesh(double radius, double length);
// The base at -y, the tip at +y, as Bullet's cone stands.
RenderMesh cone_mesh(double radius, double length);
// The faces of the points' convex hull; empty for points that span no volume
// and for points that are not all finite.
RenderMesh hull_mesh(const std::vector<Vec3>& points);
// The triangles as they are, each reversed when `reverse_winding`; normals
// averaged over the triangles at a vertex.
RenderMesh triangle_mesh(const std::vector<Vec3>& vertices, const std::vector<std::uint32_t>& indices,
                         bool reverse_winding);

}  // namespace morvex

#include "gltf/placed_mesh.h"

#include <cmath>

namespace morvex {
namespace {

Vec3 turned(const Vec3 (&basis)[3], double x, double y, double z) {
    return {basis[0].x * x + basis[1].x * y + basis[2].x * z, basis[0].y * x + basis[1].y * y + basis[2].y * z,
            basis[0].z * x + basis[1].z * y + basis[2].z * z};
}

}  // namespace

RenderMesh placed(const RenderMesh& mesh, const Transform& placement) {
    RenderMesh result;
    result.indices = mesh.indices;
    result.positions.reserve(mesh.positions.size());
    result.normals.reserve(mesh.normals.size());
    const Vec3& t = placement.translation;
    for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3) {
        const Vec3 p = turned(placement.basis, mesh.positions[i], mesh.positions[i + 1], mesh.positions[i + 2]);
        result.positions.insert(result.positions.end(), {static_cast<float>(p.x + t.x), static_cast<float>(p.y + t.y),
                                                         static_cast<float>(p.z + t.z)});
    }
    for (std::size_t i = 0; i + 2 < mesh.normals.size(); i += 3) {
        const Vec3 n = turned(placement.basis, mesh.normals[i], mesh.normals[i + 1], mesh.normals[i + 2]);
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        const double scale = length > 0.0 ? 1.0 / length : 0.0;
        result.normals.insert(result.normals.end(), {static_cast<float>(n.x * scale), static_cast<float>(n.y * scale),
                                                     static_cast<float>(n.z * scale)});
    }
    return result;
}

}  // namespace morvex

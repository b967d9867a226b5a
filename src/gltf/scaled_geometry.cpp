#include "gltf/scaled_geometry.h"

#include <cmath>

#include "gltf/frame_mapping.h"

namespace morvex {

double scaled_sphere_radius(const Shape& sphere) {
    return std::get<SphereParameters>(sphere.parameters).radius * std::fabs(sphere.scaling.x);
}

ConeParameters scaled_cone(const Shape& cone) {
    ConeParameters scaled = std::get<ConeParameters>(cone.parameters);
    const int axis = static_cast<int>(scaled.axis);
    scaled.length *= component(cone.scaling, axis);
    scaled.radius *= (component(cone.scaling, (axis + 1) % 3) + component(cone.scaling, (axis + 2) % 3)) / 2.0;
    return scaled;
}

bool geometry_scale(const Shape& shape, Vec3& scale) {
    const ShapeType kind = shape_type(shape);
    if (kind != ShapeType::hull && kind != ShapeType::mesh) return false;
    scale = shape.scaling;
    if (kind == ShapeType::mesh) {
        const MeshParameters& mesh = std::get<MeshParameters>(shape.parameters);
        if (mesh.form == MeshForm::scaled_bvh) {
            const Vec3& beneath = mesh.mesh_scaling;
            scale = {scale.x * beneath.x, scale.y * beneath.y, scale.z * beneath.z};
        }
    }
    return !same_vector(scale, Vec3{1.0, 1.0, 1.0});
}

}  // namespace morvex

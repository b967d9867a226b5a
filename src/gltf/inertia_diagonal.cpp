#include "gltf/inertia_diagonal.h"

#include <cfloat>
#include <cmath>

#include "bullet_writing/shape_building.h"

namespace morvex {

bool shape_inertia(const Body& body, Vec3& inertia) {
    // Bullet's BVH meshes have no inertia; a GImpact mesh has Bullet's, which the writer gives its body.
    if (shape_type(body.shape) == ShapeType::mesh &&
        std::get<MeshParameters>(body.shape.parameters).form != MeshForm::gimpact)
        return false;
    const BuiltShape built = build_shape(body.shape);
    btVector3 bullet_inertia(0.0f, 0.0f, 0.0f);
    built.collision_shape->calculateLocalInertia(static_cast<float>(body.mass), bullet_inertia);
    inertia = {bullet_inertia.x(), bullet_inertia.y(), bullet_inertia.z()};
    return true;
}

bool inertia_diagonal(const Body& body, Vec3& inertia) {
    if (body.motion.has_local_inertia) {
        inertia = body.motion.local_inertia;
    } else if (!shape_inertia(body, inertia)) {
        return false;
    }
    for (double moment : {inertia.x, inertia.y, inertia.z}) {
        if (!(moment > 0.0) || !(moment <= FLT_MAX)) return false;
    }
    return true;
}

}  // namespace morvex

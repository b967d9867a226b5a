#include "bullet_writing/body_inertia.h"

#include <variant>

namespace morvex {
namespace {

// A GImpact mesh has an inertia of its own, from its bounds; a BVH mesh,
// scaled or not, has none, and only static bodies have one.
bool holds_bvh_mesh(const Shape& shape) {
    const auto* mesh = std::get_if<MeshParameters>(&shape.parameters);
    if (mesh && mesh->form != MeshForm::gimpact) return true;
    for (const CompoundChild& child : shape.children)
        if (holds_bvh_mesh(child.shape)) return true;
    return false;
}

btScalar inverted(btScalar component) { return component != btScalar(0) ? btScalar(1) / component : btScalar(0); }

btScalar inverse_of(double component) {
    const btScalar narrowed = static_cast<btScalar>(component);
    return narrowed == btScalar(0) ? narrowed : static_cast<btScalar>(1.0 / component);
}

}  // namespace

btVector3 inverted_inertia(const btVector3& inertia) {
    return btVector3(inverted(inertia.x()), inverted(inertia.y()), inverted(inertia.z()));
}

bool build_inertia_shape(const Shape& shape, BuiltShape& built) {
    if (holds_bvh_mesh(shape)) return false;
    built = build_shape(shape);
    return true;
}

btVector3 own_inverse_inertia(const BuiltShape* built, float mass) {
    btVector3 inertia(0, 0, 0);
    if (mass == 0.0f || !built) return inertia;
    built->collision_shape->calculateLocalInertia(mass, inertia);
    return inverted_inertia(inertia);
}

btVector3 inverse_of_local_inertia(const Vec3& inertia) {
    return btVector3(inverse_of(inertia.x), inverse_of(inertia.y), inverse_of(inertia.z));
}

}  // namespace morvex

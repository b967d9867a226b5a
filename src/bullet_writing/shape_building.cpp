#include "bullet_writing/shape_building.h"

#include "bullet_writing/exact_plane_shape.h"
#include "bullet_writing/full_precision_bvh.h"
#include "bullet_writing/recorded_shape.h"

#include <cmath>

#include <BulletCollision/Gimpact/btGImpactShape.h>

#include "scene/doubtful_values.h"

namespace morvex {
namespace {

constexpr double BASIS_TOLERANCE = 0.0001;
// A quantized BVH node packs the part and the triangle index into 31 bits, of
// which the part takes MAX_NUM_PARTS_IN_BITS; a larger triangle index spills
// into the part number and sends Bullet to a part that does not exist.
constexpr std::size_t QUANTIZED_BVH_TRIANGLES = std::size_t{1} << (31 - MAX_NUM_PARTS_IN_BITS);

// Through Bullet's constructor, unless the document names the margin: the
// record's dimensions are then the half sizes less the margin, in double and
// narrowed once, which gives back the dimensions a record held bit for bit.
template <typename BulletShape>
std::unique_ptr<btCollisionShape> make_folded(const Shape& shape, const btVector3& half_extents,
                                              const Vec3& half_sizes) {
    auto made = std::make_unique<RecordedShape<BulletShape>>(half_extents);
    if (shape.has_margin) {
        const btScalar margin = static_cast<btScalar>(shape.margin);
        const double taken = margin;
        made->keep_margin(margin);
        made->keep_dimensions(btVector3(static_cast<btScalar>(half_sizes.x - taken),
                                        static_cast<btScalar>(half_sizes.y - taken),
                                        static_cast<btScalar>(half_sizes.z - taken)));
    }
    if (shape.has_scaling) made->keep_scaling(to_bt_vector(shape.scaling));
    return made;
}

std::unique_ptr<btCollisionShape> make_box(const Shape& shape, const BoxParameters& box) {
    const Vec3& e = box.extents;
    btVector3 half_extents(e.x * 0.5f, e.y * 0.5f, e.z * 0.5f);
    const Vec3 half_sizes = {e.x * 0.5, e.y * 0.5, e.z * 0.5};
    // A NaN thickness fails the test and makes a solid box.
    if (static_cast<double>(e.z) < FLAT_BOX_THICKNESS)
        return make_folded<btBox2dShape>(shape, half_extents, half_sizes);
    return make_folded<btBoxShape>(shape, half_extents, half_sizes);
}

std::unique_ptr<btCollisionShape> make_cylinder(const Shape& shape, const CylinderParameters& cylinder) {
    const float r = cylinder.radius;
    const float half = cylinder.length * 0.5f;
    const double radius = cylinder.radius;
    const double half_size = cylinder.length * 0.5;
    if (cylinder.axis == Axis::x)
        return make_folded<btCylinderShapeX>(shape, btVector3(half, r, r), {half_size, radius, radius});
    if (cylinder.axis == Axis::z)
        return make_folded<btCylinderShapeZ>(shape, btVector3(r, r, half), {radius, radius, half_size});
    return make_folded<btCylinderShape>(shape, btVector3(r, half, r), {radius, half_size, radius});
}

// A capsule's margin is its radius, and Bullet's setter leaves it so.
template <typename BulletShape>
std::unique_ptr<btCollisionShape> make_capsule(const Shape& shape, const CapsuleParameters& capsule) {
    auto made = std::make_unique<RecordedShape<BulletShape>>(capsule.radius, capsule.length);
    if (shape.has_margin) made->keep_margin(static_cast<btScalar>(shape.margin));
    if (shape.has_scaling) made->keep_scaling(to_bt_vector(shape.scaling));
    return made;
}

std::unique_ptr<btCollisionShape> make_capsule(const Shape& shape, const CapsuleParameters& capsule) {
    if (capsule.axis == Axis::x) return make_capsule<btCapsuleShapeX>(shape, capsule);
    if (capsule.axis == Axis::z) return make_capsule<btCapsuleShapeZ>(shape, capsule);
    return make_capsule<btCapsuleShape>(shape, capsule);
}

std::unique_ptr<btCollisionShape> make_cone(const ConeParameters& cone) {
    if (cone.axis == Axis::x) return std::make_unique<btConeShapeX>(cone.radius, cone.length);
    if (cone.axis == Axis::z) return std::make_unique<btConeShapeZ>(cone.radius, cone.length);
    return std::make_unique<btConeShape>(cone.radius, cone.length);
}

// btMultiSphereShape copies the centres and radii.
std::unique_ptr<btCollisionShape> make_multi_sphere(const MultiSphereParameters& spheres) {
    std::vector<btVector3> centers;
    std::vector<btScalar> radii;
    for (const Vec3& center : spheres.centers) centers.push_back(to_bt_vector(center));
    for (double radius : spheres.radii) radii.push_back(static_cast<btScalar>(radius));
    return std::make_unique<btMultiSphereShape>(centers.data(), radii.data(), static_cast<int>(centers.size()));
}

void store_points(const std::vector<Vec3>& points, std::vector<btVector3>& storage) {
    storage.reserve(points.size());
    for (const Vec3& point : points) storage.emplace_back(point.x, point.y, point.z);
}

// btConvexHullShape copies the points; the storage only feeds the constructor.
void make_hull(const HullParameters& hull, BuiltShape& built) {
    store_points(hull.points, built.vertex_storage);
    built.collision_shape = std::make_unique<btConvexHullShape>(
        reinterpret_cast<const btScalar*>(built.vertex_storage.data()), static_cast<int>(built.vertex_storage.size()),
        static_cast<int>(sizeof(btVector3)));
}

// Full-precision nodes number every triangle in a whole int, at three times
// the size of a quantized node in the file.
std::unique_ptr<btCollisionShape> make_full_precision_mesh_shape(BuiltShape& built) {
    // The last false skips Bullet's own BVH build; the constructor still computes the local
    // bounds, which the separate BVH needs.
    auto shape = std::make_unique<btBvhTriangleMeshShape>(built.mesh_interface.get(), false, false);
    built.full_precision_bvh = std::make_unique<FullPrecisionBvh>(built.mesh_interface.get(), shape->getLocalAabbMin(),
                                                                  shape->getLocalAabbMax());
    // The shape does not take ownership here, so the BVH stays in BuiltShape.
    shape->setOptimizedBvh(built.full_precision_bvh.get());
    return shape;
}

// The mesh interface reads the vertex storage and the Shape's own indices in
// place, now for the BVH and later for serialization.
void make_mesh_interface(const MeshParameters& mesh, const Vec3& scaling, BuiltShape& built) {
    store_points(mesh.vertices, built.vertex_storage);
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(mesh.indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
    part.m_triangleIndexStride = static_cast<int>(3 * sizeof(std::uint32_t));
    part.m_numVertices = static_cast<int>(mesh.vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(built.vertex_storage.data());
    part.m_vertexStride = static_cast<int>(sizeof(btVector3));
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    built.mesh_interface = std::make_unique<btTriangleIndexVertexArray>();
    built.mesh_interface->addIndexedMesh(part, PHY_INTEGER);
    built.mesh_interface->setScaling(to_bt_vector(scaling));
}

// The tree is built over the triangles scaled by the mesh interface.
std::unique_ptr<btCollisionShape> make_bvh_mesh(const MeshParameters& mesh, const Vec3& scaling, BuiltShape& built) {
    make_mesh_interface(mesh, scaling, built);
    if (mesh.indices.size() / 3 <= QUANTIZED_BVH_TRIANGLES)
        return std::make_unique<btBvhTriangleMeshShape>(built.mesh_interface.get(), true, true);
    return make_full_precision_mesh_shape(built);
}

// A scaled BVH mesh's margin is its mesh's; a GImpact mesh's bounds follow
// its margin and scaling.
void make_mesh(const Shape& shape, const MeshParameters& mesh, BuiltShape& built) {
    if (mesh.form == MeshForm::bvh) {
        built.collision_shape = make_bvh_mesh(mesh, shape.scaling, built);
        if (shape.has_margin) built.collision_shape->setMargin(static_cast<btScalar>(shape.margin));
    } else if (mesh.form == MeshForm::scaled_bvh) {
        built.instanced_mesh = make_bvh_mesh(mesh, mesh.mesh_scaling, built);
        if (shape.has_margin) built.instanced_mesh->setMargin(static_cast<btScalar>(shape.margin));
        built.collision_shape = std::make_unique<btScaledBvhTriangleMeshShape>(
            static_cast<btBvhTriangleMeshShape*>(built.instanced_mesh.get()), to_bt_vector(shape.scaling));
    } else {
        make_mesh_interface(mesh, mesh.mesh_scaling, built);
        auto gimpact = std::make_unique<btGImpactMeshShape>(built.mesh_interface.get());
        if (shape.has_margin) gimpact->setMargin(static_cast<btScalar>(shape.margin));
        if (shape.has_scaling) gimpact->setLocalScaling(to_bt_vector(shape.scaling));
        gimpact->updateBound();
        built.collision_shape = std::move(gimpact);
    }
}

// Each child built as a body's shape is, placed in the compound.
void make_compound(const std::vector<CompoundChild>& children, BuiltShape& built) {
    auto shape = std::make_unique<btCompoundShape>(true, static_cast<int>(children.size()));
    built.compound_children.reserve(children.size());
    for (const CompoundChild& child : children) {
        built.compound_children.push_back(build_shape(child.shape));
        shape->addChildShape(to_bt_transform(child.transform), built.compound_children.back().collision_shape.get());
    }
    built.collision_shape = std::move(shape);
}

// The kinds whose margin and scaling Bullet's setters give the record as they are.
void apply_setters(const Shape& shape, btCollisionShape& made) {
    if (shape.has_margin) made.setMargin(static_cast<btScalar>(shape.margin));
    if (shape.has_scaling) made.setLocalScaling(to_bt_vector(shape.scaling));
}

void make_collision_shape(const Shape& shape, BuiltShape& built) {
    const ShapeParameters& parameters = shape.parameters;
    if (auto box = std::get_if<BoxParameters>(&parameters)) {
        built.collision_shape = make_box(shape, *box);
    } else if (auto sphere = std::get_if<SphereParameters>(&parameters)) {
        built.collision_shape = std::make_unique<btSphereShape>(sphere->radius);
        apply_setters(shape, *built.collision_shape);
    } else if (auto cylinder = std::get_if<CylinderParameters>(&parameters)) {
        built.collision_shape = make_cylinder(shape, *cylinder);
    } else if (auto capsule = std::get_if<CapsuleParameters>(&parameters)) {
        built.collision_shape = make_capsule(shape, *capsule);
    } else if (auto hull = std::get_if<HullParameters>(&parameters)) {
        make_hull(*hull, built);
        apply_setters(shape, *built.collision_shape);
    } else if (auto mesh = std::get_if<MeshParameters>(&parameters)) {
        make_mesh(shape, *mesh, built);
    } else if (auto cone = std::get_if<ConeParameters>(&parameters)) {
        built.collision_shape = make_cone(*cone);
        apply_setters(shape, *built.collision_shape);
    } else if (auto spheres = std::get_if<MultiSphereParameters>(&parameters)) {
        built.collision_shape = make_multi_sphere(*spheres);
        apply_setters(shape, *built.collision_shape);
    } else if (auto plane = std::get_if<PlaneParameters>(&parameters)) {
        built.collision_shape =
            std::make_unique<ExactPlaneShape>(to_bt_vector(plane->normal), static_cast<btScalar>(plane->constant));
        apply_setters(shape, *built.collision_shape);
    } else if (std::holds_alternative<CompoundParameters>(parameters)) {
        make_compound(shape.children, built);
        apply_setters(shape, *built.collision_shape);
    }
}

}  // namespace

BuiltShape build_shape(const Shape& shape) {
    BuiltShape built;
    make_collision_shape(shape, built);
    if (is_identity(shape.transform)) return built;
    auto compound = std::make_unique<btCompoundShape>(true, 1);
    compound->addChildShape(to_bt_transform(shape.transform), built.collision_shape.get());
    // The child must move out before the compound moves in, or the assignment would delete the
    // shape the compound points to.
    built.child_shape = std::move(built.collision_shape);
    built.collision_shape = std::move(compound);
    return built;
}

btVector3 to_bt_vector(const Vec3& vector) { return btVector3(vector.x, vector.y, vector.z); }

btTransform to_bt_transform(const Transform& transform) {
    const Vec3* b = transform.basis;
    // btMatrix3x3 takes its entries row by row, so each basis vector becomes a column: basis[0] =
    // (0, 1, 0) makes the first column 0, 1, 0, and the local x axis points along world y.
    btMatrix3x3 basis(b[0].x, b[1].x, b[2].x,
                      b[0].y, b[1].y, b[2].y,
                      b[0].z, b[1].z, b[2].z);
    return btTransform(basis, to_bt_vector(transform.translation));
}

// The translation must be exactly zero while the basis has a tolerance: an offset of 0.00001 still
// leads to a compound, but a basis entry wrong by 0.00005 is dropped.
bool is_identity(const Transform& transform) {
    const Vec3& t = transform.translation;
    // <= rather than == 0 so that NaN counts as an offset.
    if (!(std::fabs(t.x) <= 0.0f && std::fabs(t.y) <= 0.0f && std::fabs(t.z) <= 0.0f)) return false;
    for (int row = 0; row < 3; ++row) {
        const btVector3 components = to_bt_vector(transform.basis[row]);
        for (int column = 0; column < 3; ++column) {
            const float difference = components[column] - (row == column ? 1.0f : 0.0f);
            // Negated so that a NaN entry, which fails every comparison, counts as not identity.
            if (!(static_cast<double>(std::fabs(difference)) < BASIS_TOLERANCE)) return false;
        }
    }
    return true;
}

}  // namespace morvex

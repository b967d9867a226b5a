#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include "bullet_writing/shape_building.h"
#include "gltf/scaled_geometry.h"

namespace morvex {
namespace {

Shape scaled(ShapeParameters parameters, const Vec3& scaling) {
    Shape shape;
    shape.parameters = std::move(parameters);
    shape.has_scaling = true;
    shape.scaling = scaling;
    return shape;
}

// What glTF is given is what Bullet's shapes, built by the writer and scaled, collide with.
TEST(ScaledGeometry, SphereAndConeSizesAreBulletsOwn) {
    const Vec3 scalings[] = {{2.0, 3.0, 0.5}, {-1.5, 1.0, 4.0}, {0.25, 0.25, 0.25}};
    for (const Vec3& scaling : scalings) {
        const Shape sphere = scaled(SphereParameters{0.75}, scaling);
        const BuiltShape built_sphere = build_shape(sphere);
        EXPECT_FLOAT_EQ(static_cast<float>(scaled_sphere_radius(sphere)),
                        static_cast<const btSphereShape&>(*built_sphere.collision_shape).getRadius());
        for (const Axis axis : {Axis::x, Axis::y, Axis::z}) {
            const Shape cone = scaled(ConeParameters{{axis, 0.5, 1.25}}, scaling);
            const BuiltShape built_cone = build_shape(cone);
            const btConeShape& bullet_cone = static_cast<const btConeShape&>(*built_cone.collision_shape);
            const ConeParameters sizes = scaled_cone(cone);
            EXPECT_FLOAT_EQ(static_cast<float>(sizes.radius), bullet_cone.getRadius());
            EXPECT_FLOAT_EQ(static_cast<float>(sizes.length), bullet_cone.getHeight());
            EXPECT_EQ(sizes.axis, axis);
        }
    }
}

TEST(ScaledGeometry, AMeshIsScaledAsItsFormScalesItsTriangles) {
    MeshParameters mesh;
    mesh.mesh_scaling = {1.0, 2.0, 0.5};
    Vec3 scale;
    mesh.form = MeshForm::scaled_bvh;
    ASSERT_TRUE(geometry_scale(scaled(mesh, {3.0, 1.0, 2.0}), scale));
    EXPECT_TRUE(same_vector(scale, Vec3{3.0, 2.0, 1.0}));
    Shape unscaled;
    unscaled.parameters = mesh;
    ASSERT_TRUE(geometry_scale(unscaled, scale));
    EXPECT_TRUE(same_vector(scale, Vec3{1.0, 2.0, 0.5}));
    EXPECT_FALSE(geometry_scale(scaled(mesh, {1.0, 0.5, 2.0}), scale));
    mesh.form = MeshForm::gimpact;
    ASSERT_TRUE(geometry_scale(scaled(mesh, {3.0, 1.0, 2.0}), scale));
    EXPECT_TRUE(same_vector(scale, Vec3{3.0, 1.0, 2.0}));
    // Its own scaling, 1 unless set, replaces its mesh's.
    unscaled.parameters = mesh;
    EXPECT_FALSE(geometry_scale(unscaled, scale));
    EXPECT_FALSE(geometry_scale(scaled(SphereParameters{1.0}, {2.0, 2.0, 2.0}), scale));
}

}  // namespace
}  // namespace morvex

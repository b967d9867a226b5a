// write_bullet builds its world with a broadphase that finds no pairs; these
// tests build the same scenes in Bullet's default setup (btDbvtBroadphase and
// the default serializer) with the scene's gravity and require the very same
// bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "bullet_reading/bullet_reader.h"
#include "bullet_writing/world_builder.h"
#include "scene/format_text.h"
#include "scene/gravity_axes.h"
#include "scene_parts.h"
#include "written_file.h"

namespace morvex {
namespace {

using Bytes = std::vector<char>;

// The objects in the order Bullet's demos make them, destroyed in reverse.
struct DefaultSetup {
    btDbvtBroadphase broadphase;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btDefaultSerializer serializer;
};

Bytes default_setup_bytes(const Scene& scene) {
    DefaultSetup setup;
    const Vec3 gravity = scene_gravity(scene.coordinate_system);
    setup.world.setGravity(btVector3(gravity.x, gravity.y, gravity.z));
    WorldBuilder builder(setup.world, setup.serializer);
    std::string error;
    if (!build_world(builder, scene, error)) {
        ADD_FAILURE() << "the default setup refused the scene: " << error;
        return {};
    }
    setup.world.serialize(&setup.serializer);
    const auto* start = reinterpret_cast<const char*>(setup.serializer.getBufferPointer());
    return Bytes(start, start + setup.serializer.getCurrentBufferSize());
}

void expect_default_setup_bytes(const Scene& scene) {
    const Bytes written = write_scene(scene);
    const Bytes expected = default_setup_bytes(scene);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(bullet_part(written) == expected) << written.size() << " bytes written, " << expected.size()
                                                  << " by the default setup";
}

constexpr int ROW = 30;
// Coprime to the counts below, so that i -> i * STRIDE % count visits every cell once.
constexpr int STRIDE = 7919;

Transform at_cell(int cell, float x_offset) {
    Transform transform;
    transform.translation = {0.9f * static_cast<float>(cell % ROW) + x_offset, 0.9f * static_cast<float>(cell / ROW),
                             0.0f};
    return transform;
}

// Touching boxes, each joined to the next; `stride` 1 puts name order in
// spatial order, STRIDE scatters it.
Scene chained_boxes(int count, int stride) {
    Scene scene;
    for (int i = 0; i < count; ++i) {
        Body box = body_with(BoxParameters{{1, 1, 1}});
        box.transform = at_cell(i * stride % count, 0.0f);
        insert_body(scene, format_text("box%05d", i), std::move(box));
    }
    for (int i = 0; i + 1 < count; ++i)
        insert_constraint(scene, format_text("link%05d", i),
                          joint_between(format_text("box%05d", i), format_text("box%05d", i + 1),
                                        at_cell(i * stride % count, 0.45f)));
    return scene;
}

TEST(DefaultSetupBytes, ChainedBoxesInRows) { expect_default_setup_bytes(chained_boxes(900, 1)); }

TEST(DefaultSetupBytes, ChainedBoxesShuffled) { expect_default_setup_bytes(chained_boxes(900, STRIDE)); }

// Every box overlaps every other: Bullet's default broadphase holds a pair
// for each two of them.
TEST(DefaultSetupBytes, BoxesAtOnePoint) {
    Scene scene;
    for (int i = 0; i < 300; ++i) insert_body(scene, format_text("box%03d", i), body_with(BoxParameters{{1, 1, 1}}));
    expect_default_setup_bytes(scene);
}

TEST(DefaultSetupBytes, StaticMeshAmongBodies) {
    Scene scene = chained_boxes(50, 1);
    insert_body(scene, "ground", body_with(grid_mesh(20), BodyType::static_, 0.0f));
    Body ball = body_with(SphereParameters{0.5f}, BodyType::kinematic, 0.0f);
    ball.transform = at_cell(3, 0.0f);
    insert_body(scene, "ball", std::move(ball));
    expect_default_setup_bytes(scene);
}

// Gravity follows the up axis, or is Bullet's default when none is up.
TEST(DefaultSetupBytes, ScenesOfEachUpAxis) {
    using D = AxisDirection;
    const CoordinateSystem systems[] = {{D::up, D::backward, D::right},
                                        {D::right, D::backward, D::up},
                                        {D::right, D::forward, D::backward}};
    for (const CoordinateSystem& system : systems) {
        SCOPED_TRACE(testing::Message() << "directions " << int(system.x) << int(system.y) << int(system.z));
        Scene scene = chained_boxes(30, 1);
        scene.coordinate_system = system;
        expect_default_setup_bytes(scene);
    }
}

// The scenes of the fixture files that Bullet's own serializer wrote.
TEST(DefaultSetupBytes, FixtureScenes) {
    for (const char* name : {"one_box", "all_shapes", "compound_nested", "scaled_uniform", "scaled_non_uniform",
                             "scaled_non_uniform_axial", "mesh_indices_int", "mesh_indices_short", "mesh_indices_char",
                             "mesh_short_indices_above_32767", "mesh_two_parts", "kinematic_bodies",
                             "coefficients_out_of_range", "footer_forward_right_up", "six_dof_frames",
                             "unnamed_body", "duplicate_names", "empty_world"}) {
        SCOPED_TRACE(name);
        std::ifstream file(std::string(MORVEX_FIXTURE_DIR) + "/" + name + ".bullet", std::ios::binary);
        ASSERT_TRUE(file) << "missing fixture";
        const std::vector<unsigned char> data{std::istreambuf_iterator<char>(file), {}};
        Scene scene;
        std::string error;
        ASSERT_TRUE(read_bullet(data.data(), data.size(), scene, error)) << error;
        expect_default_setup_bytes(scene);
    }
}

}  // namespace
}  // namespace morvex

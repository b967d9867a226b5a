// write_bullet builds its world with a broadphase that finds no pairs and
// joins bodies with constraints the bodies do not list; these tests build the
// same scenes in Bullet's default setup (btDbvtBroadphase, the default
// serializer, btGeneric6DofConstraint added with collisions between its bodies
// disabled) with the scene's gravity and require the very same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "bullet_reading/bullet_reader.h"
#include "bullet_writing/constraint_building.h"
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

// Bullet's own constraints, which the bodies list, taken out of the world
// before the bodies go.
struct BulletConstraints {
    btDiscreteDynamicsWorld* world;
    std::vector<std::unique_ptr<btGeneric6DofConstraint>> constraints;

    ~BulletConstraints() {
        for (const auto& constraint : constraints) world->removeConstraint(constraint.get());
    }
};

// The builder's constraint, cut down to Bullet's class, added the way Bullet's demos add one.
bool add_bullet_constraint(const WorldBuilder& builder, const std::string& name, const Constraint& constraint,
                           BulletConstraints& added, std::string& error) {
    std::unique_ptr<LinkedSixDofConstraint> built;
    if (!build_constraint(builder.built_bodies, name, constraint, built, error)) return false;
    added.constraints.push_back(std::make_unique<btGeneric6DofConstraint>(*built));
    builder.serializer->registerNameForPointer(added.constraints.back().get(), name.c_str());
    builder.world->addConstraint(added.constraints.back().get(), true);
    return true;
}

Bytes default_setup_bytes(const Scene& scene) {
    DefaultSetup setup;
    const Vec3 gravity = scene_gravity(scene.coordinate_system);
    setup.world.setGravity(btVector3(gravity.x, gravity.y, gravity.z));
    Scene bodies_only;
    bodies_only.bodies = scene.bodies;
    WorldBuilder builder(setup.world, setup.serializer);
    BulletConstraints bullet_constraints{&setup.world, {}};
    std::string error;
    bool built = build_world(builder, bodies_only, error);
    for (auto entry = scene.constraints.begin(); built && entry != scene.constraints.end(); ++entry)
        built = add_bullet_constraint(builder, entry->first, entry->second, bullet_constraints, error);
    if (!built) {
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

// Bullet lists a constraint in both of its bodies and, writing it, looks for
// it in both lists; here the lists are long, and the constraint is sometimes
// first in one and last in the other.
TEST(DefaultSetupBytes, ManyConstraintsOnOnePair) {
    Scene scene;
    insert_body(scene, "left", body_with(BoxParameters{{1, 1, 1}}));
    Body right = body_with(BoxParameters{{1, 1, 1}});
    right.transform = at_cell(1, 0.0f);
    insert_body(scene, "right", std::move(right));
    for (int i = 0; i < 600; ++i) {
        const bool reversed = i % 3 == 0;
        insert_constraint(scene, format_text("link%03d", i),
                          joint_between(reversed ? "right" : "left", reversed ? "left" : "right", at_cell(0, 0.45f)));
    }
    expect_default_setup_bytes(scene);
}

// A static body every joint attaches to, as either of its two bodies, and
// boxes each joined to it alone.
TEST(DefaultSetupBytes, StaticAnchorWithManyJoints) {
    Scene scene;
    insert_body(scene, "anchor", body_with(BoxParameters{{1, 1, 1}}, BodyType::static_, 0.0f));
    for (int i = 1; i <= 600; ++i) {
        Body box = body_with(BoxParameters{{1, 1, 1}});
        box.transform = at_cell(i, 0.0f);
        const std::string name = format_text("box%03d", i);
        insert_body(scene, name, std::move(box));
        insert_constraint(scene, format_text("link%03d", i),
                          i % 2 ? joint_between("anchor", name, at_cell(i, 0.0f))
                                : joint_between(name, "anchor", at_cell(i, 0.0f)));
    }
    expect_default_setup_bytes(scene);
}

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

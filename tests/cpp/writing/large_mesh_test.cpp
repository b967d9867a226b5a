// A static mesh with more triangles than Bullet's quantized BVH can number,
// written by write_bullet, loaded by Bullet's world importer and simulated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scene_parts.h"
#include "written_file.h"

namespace morvex {
namespace {

// A quantized BVH node keeps the triangle index in its low 21 bits.
constexpr std::uint32_t QUANTIZED_TRIANGLE_LIMIT = 1u << 21;
constexpr std::uint32_t ROW_QUADS = 1024;

// Unit squares in the y = 0 plane, two triangles each, in rows of ROW_QUADS
// along x, the rows one after the other along z. The last square is the only
// one of its row, at x 0..1, and its triangles carry the highest indices.
MeshParameters floor_of_squares(std::uint32_t squares) {
    const std::uint32_t rows = (squares + ROW_QUADS - 1) / ROW_QUADS;
    MeshParameters mesh;
    mesh.vertices.reserve(static_cast<std::size_t>(rows + 1) * (ROW_QUADS + 1));
    for (std::uint32_t z = 0; z <= rows; ++z)
        for (std::uint32_t x = 0; x <= ROW_QUADS; ++x)
            mesh.vertices.push_back({static_cast<float>(x), 0.0f, static_cast<float>(z)});
    mesh.indices.reserve(6 * static_cast<std::size_t>(squares));
    for (std::uint32_t square = 0; square < squares; ++square) {
        const std::uint32_t corner = square / ROW_QUADS * (ROW_QUADS + 1) + square % ROW_QUADS;
        const std::uint32_t next_row = corner + ROW_QUADS + 1;
        mesh.indices.insert(mesh.indices.end(), {corner, next_row, corner + 1, corner + 1, next_row, next_row + 1});
    }
    return mesh;
}

// The imported bodies in a world of their own, gravity along -y.
struct Simulation {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    explicit Simulation(btBulletWorldImporter& importer) {
        world.setGravity(btVector3(0, -10, 0));
        for (int i = 0; i < importer.getNumRigidBodies(); ++i)
            world.addRigidBody(static_cast<btRigidBody*>(importer.getRigidBodyByIndex(i)));
    }
    ~Simulation() {
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
            world.removeCollisionObject(world.getCollisionObjectArray()[i]);
    }
};

// Bullet writes the quantization of a BVH that does not quantize, and every
// node of its node array, of which the last is never built: both are zero in
// the file, not what memory held.
void expect_no_leftover_bytes(const std::vector<char>& bytes) {
    ParsedFile parsed(bytes);
    ASSERT_TRUE(parsed.ok());
    ASSERT_EQ(parsed.file().m_bvhs.size(), 1);
    const auto* bvh = reinterpret_cast<const btQuantizedBvhFloatData*>(parsed.file().m_bvhs[0]);
    EXPECT_EQ(bvh->m_useQuantization, 0);
    for (float component : bvh->m_bvhQuantization.m_floats) EXPECT_EQ(component, 0.0f);
    ASSERT_GT(bvh->m_numContiguousLeafNodes, bvh->m_curNodeIndex);
    const auto* first_spare = reinterpret_cast<const unsigned char*>(bvh->m_contiguousNodesPtr + bvh->m_curNodeIndex);
    const auto* end = reinterpret_cast<const unsigned char*>(bvh->m_contiguousNodesPtr + bvh->m_numContiguousLeafNodes);
    EXPECT_TRUE(std::all_of(first_spare, end, [](unsigned char byte) { return byte == 0; }));
}

btOptimizedBvh* imported_bvh(ImportedWorld& imported, const std::string& name) {
    btRigidBody* body = imported.rigid_body(name);
    auto* mesh = body ? dynamic_cast<btBvhTriangleMeshShape*>(body->getCollisionShape()) : nullptr;
    btBulletWorldImporter& importer = imported.importer();
    if (!mesh || importer.getNumBvhs() != 1 || mesh->getOptimizedBvh() != importer.getBvhByIndex(0)) return nullptr;
    return mesh->getOptimizedBvh();
}

// Up to the limit the BVH is quantized as for every smaller mesh.
TEST(WriterLargeMesh, MeshAtTheQuantizedLimitKeepsTheQuantizedBvh) {
    Scene scene;
    insert_body(scene, "floor", body_with(floor_of_squares(QUANTIZED_TRIANGLE_LIMIT / 2), BodyType::static_, 0.0f));
    ImportedWorld imported(write_scene(scene));
    ASSERT_TRUE(imported.loaded());
    btOptimizedBvh* bvh = imported_bvh(imported, "floor");
    ASSERT_NE(bvh, nullptr);
    EXPECT_TRUE(bvh->isQuantized());
}

TEST(WriterLargeMesh, BallComesToRestOnTheLastTriangleBeyondTheQuantizedLimit) {
    const std::uint32_t squares = QUANTIZED_TRIANGLE_LIMIT / 2 + 1;
    const float last_row = static_cast<float>((squares - 1) / ROW_QUADS);
    Scene scene;
    Body floor = body_with(floor_of_squares(squares), BodyType::static_, 0.0f);
    floor.friction = 0.5f;
    insert_body(scene, "floor", std::move(floor));
    Body ball = body_with(SphereParameters{0.25f});
    ball.friction = 0.5f;
    ball.transform.translation = {0.5f, 1.0f, last_row + 0.5f};
    insert_body(scene, "ball", std::move(ball));

    const std::vector<char> bytes = write_scene(scene);
    expect_no_leftover_bytes(bytes);

    auto imported = std::make_unique<ImportedWorld>(bytes);
    ASSERT_TRUE(imported->loaded());
    btRigidBody* imported_ball = imported->rigid_body("ball");
    ASSERT_NE(imported_ball, nullptr);
    btOptimizedBvh* bvh = imported_bvh(*imported, "floor");
    ASSERT_NE(bvh, nullptr);
    EXPECT_FALSE(bvh->isQuantized());
    Simulation simulation(imported->importer());
    for (int step = 0; step < 120; ++step) simulation.world.stepSimulation(1.0f / 60.0f, 0);

    const btVector3 centre = imported_ball->getWorldTransform().getOrigin();
    EXPECT_NEAR(centre.x(), 0.5f, 0.01f);
    EXPECT_NEAR(centre.z(), last_row + 0.5f, 0.01f);
    // The sphere's radius above the floor, give or take the margins.
    EXPECT_NEAR(centre.y(), 0.25f, 0.05f);
    EXPECT_LT(imported_ball->getLinearVelocity().length(), 0.05f);
}

}  // namespace
}  // namespace morvex

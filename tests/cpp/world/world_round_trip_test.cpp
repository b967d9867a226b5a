// physics-02 round trips of worlds Bullet's own serializer wrote: the data
// read into a Scene and written again, both rebuilt by Bullet's importer,
// give the same world in the same order, and step alike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <BulletFileLoader/btBulletFile.h>

#include "bullet_reading/bullet_reader.h"
#include "scene_data.h"
#include "simulated_world.h"

namespace morvex {
namespace {

void expect_same_vector(const btVector3& expected, const btVector3& actual, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(expected[i], actual[i]) << what << " [" << i << "]";
}

void expect_same_solver(const btContactSolverInfo& expected, const btContactSolverInfo& actual) {
#define MORVEX_EXPECT_SOLVER(key, bullet_member, default_value) \
    EXPECT_EQ(expected.bullet_member, actual.bullet_member) << #key;
    MORVEX_SOLVER_NUMBERS(MORVEX_EXPECT_SOLVER)
    MORVEX_SOLVER_INTEGERS(MORVEX_EXPECT_SOLVER)
#undef MORVEX_EXPECT_SOLVER
}

// Every property the importer sets on a body, and the body's name.
void expect_same_bodies(ImportedDefaultWorld& expected, ImportedDefaultWorld& actual,
                        const std::vector<std::string>& names) {
    ASSERT_EQ(expected.importer().getNumRigidBodies(), static_cast<int>(names.size()));
    ASSERT_EQ(actual.importer().getNumRigidBodies(), static_cast<int>(names.size()));
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        EXPECT_EQ(actual.name(i), names[i]);
        const btRigidBody& a = expected.body(i);
        const btRigidBody& b = actual.body(i);
        expect_same_vector(a.getWorldTransform().getOrigin(), b.getWorldTransform().getOrigin(), names[i]);
        for (int row = 0; row < 3; ++row)
            expect_same_vector(a.getWorldTransform().getBasis()[row], b.getWorldTransform().getBasis()[row], names[i]);
        EXPECT_EQ(a.getInvMass(), b.getInvMass()) << names[i];
        EXPECT_EQ(a.getFriction(), b.getFriction()) << names[i];
        EXPECT_EQ(a.getRestitution(), b.getRestitution()) << names[i];
        expect_same_vector(a.getLocalInertia(), b.getLocalInertia(), names[i]);
        EXPECT_EQ(a.getCollisionShape()->getShapeType(), b.getCollisionShape()->getShapeType()) << names[i];
        expect_same_vector(a.getLinearFactor(), b.getLinearFactor(), names[i]);
        expect_same_vector(a.getAngularFactor(), b.getAngularFactor(), names[i]);
    }
}

void expect_same_floats(const btVector3FloatData& expected, const btVector3FloatData& actual, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(expected.m_floats[i], actual.m_floats[i]) << what << " [" << i << "]";
}

// The fields of the body records the importer does not apply, read back by Bullet's parser.
void expect_same_body_records(std::vector<char> expected_data, std::vector<char> actual_data) {
    bParse::btBulletFile expected(expected_data.data(), static_cast<int>(expected_data.size()));
    bParse::btBulletFile actual(actual_data.data(), static_cast<int>(actual_data.size()));
    expected.parse(false);
    actual.parse(false);
    ASSERT_EQ(expected.m_rigidBodies.size(), actual.m_rigidBodies.size());
    for (int i = 0; i < expected.m_rigidBodies.size(); ++i) {
        const auto& a = *reinterpret_cast<const btRigidBodyFloatData*>(expected.m_rigidBodies[i]);
        const auto& b = *reinterpret_cast<const btRigidBodyFloatData*>(actual.m_rigidBodies[i]);
        expect_same_floats(a.m_linearVelocity, b.m_linearVelocity, "linear velocity");
        expect_same_floats(a.m_angularVelocity, b.m_angularVelocity, "angular velocity");
        expect_same_floats(a.m_linearFactor, b.m_linearFactor, "linear factor");
        expect_same_floats(a.m_angularFactor, b.m_angularFactor, "angular factor");
        EXPECT_EQ(a.m_linearDamping, b.m_linearDamping) << i;
        EXPECT_EQ(a.m_angularDamping, b.m_angularDamping) << i;
    }
}

void expect_same_steps(ImportedDefaultWorld& expected, ImportedDefaultWorld& actual) {
    expected.step(2.0);
    actual.step(2.0);
    for (int i = 0; i < expected.importer().getNumRigidBodies(); ++i) {
        const btVector3 moved = expected.body(i).getWorldTransform().getOrigin();
        const btVector3 apart = moved - actual.body(i).getWorldTransform().getOrigin();
        EXPECT_LE(apart.length(), 1e-6) << expected.name(i);
        EXPECT_GT((moved - btVector3(0, 0, 0)).length(), 0.0);
    }
}

// Boxes dropped onto each other and a ball, added out of name order, two of
// one name, in a world of its own gravity and solver settings.
void fill_pile(SerializedWorld& source) {
    source.world().setGravity(btVector3(0, 0, -9.81f));
    btContactSolverInfo& solver = source.world().getSolverInfo();
    solver.m_tau = 0.5f;
    solver.m_damping = 0.9f;
    solver.m_friction = 0.25f;
    solver.m_timeStep = 1.0f / 120.0f;
    solver.m_restitution = 0.1f;
    solver.m_maxErrorReduction = 15.0f;
    solver.m_sor = 0.95f;
    solver.m_erp = 0.35f;
    solver.m_erp2 = 0.45f;
    solver.m_globalCfm = 0.001f;
    solver.m_splitImpulsePenetrationThreshold = -0.02f;
    solver.m_splitImpulseTurnErp = 0.2f;
    solver.m_linearSlop = 0.001f;
    solver.m_warmstartingFactor = 0.7f;
    solver.m_maxGyroscopicForce = 50.0f;
    solver.m_singleAxisRollingFrictionThreshold = 1e20f;
    solver.m_numIterations = 25;
    solver.m_solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD | SOLVER_RANDMIZE_ORDER;
    solver.m_restingContactRestitutionThreshold = 3;
    solver.m_minimumSolverBatchSize = 64;
    solver.m_splitImpulse = 0;
    source.add_body("zeta", std::make_unique<btSphereShape>(0.4f), 1.0f, btVector3(0.05f, 0.0f, 3.0f));
    source.add_body("crate", std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)), 2.0f, btVector3(0, 0, 0.5f));
    btRigidBody& alpha = source.add_body("alpha", std::make_unique<btBoxShape>(btVector3(0.4f, 0.3f, 0.2f)), 1.5f,
                                         btVector3(0.1f, 0.05f, 1.3f));
    alpha.setLinearFactor(btVector3(1, 0, 1));
    alpha.setAngularFactor(btVector3(0, 0.5f, 1));
    alpha.setDamping(0.1f, 0.3f);
    alpha.setLinearVelocity(btVector3(0.5f, 0, -0.25f));
    alpha.setAngularVelocity(btVector3(0, 0, 1.5f));
    source.add_body("crate", std::make_unique<btBoxShape>(btVector3(0.3f, 0.3f, 0.3f)), 0.5f,
                    btVector3(-0.1f, 0.2f, 2.0f));
    source.add_body("ground", std::make_unique<btBoxShape>(btVector3(10, 10, 0.5f)), 0.0f, btVector3(0, 0, -0.5f));
}

TEST(WorldRoundTrip, SolverDefaultsAreThoseOfBulletsSolverInfo) {
    const SolverSettings defaults;
    const btContactSolverInfo bullet;
#define MORVEX_EXPECT_DEFAULT(key, bullet_member, default_value) \
    EXPECT_EQ(static_cast<btScalar>(defaults.key), bullet.bullet_member) << #key;
    MORVEX_SOLVER_NUMBERS(MORVEX_EXPECT_DEFAULT)
    MORVEX_SOLVER_INTEGERS(MORVEX_EXPECT_DEFAULT)
#undef MORVEX_EXPECT_DEFAULT
}

TEST(WorldRoundTrip, KeepsOrderNamesGravityAndSolverOfBulletsOwnFile) {
    SerializedWorld source;
    fill_pile(source);
    const std::vector<char> data = source.serialized();
    ReadingReport report;
    const Scene scene = read_as_physics_02(data, report);
    ASSERT_EQ(report.left_out.count(RENAMED_BODIES), 1u);
    EXPECT_EQ(report.left_out.at(RENAMED_BODIES).count, 1u);
    EXPECT_EQ(report.left_out.at(RENAMED_BODIES).names, std::vector<std::string>{"crate#2"});
    EXPECT_EQ(report.left_out.count(LEFT_OUT_BODY_NAMES), 0u);

    ImportedDefaultWorld expected(data);
    ImportedDefaultWorld actual(written_data(scene));
    expect_same_body_records(data, written_data(scene));
    const BodyMotion& motion = scene.bodies.at("alpha").motion;
    EXPECT_EQ(motion.angular_factor.y, 0.5);
    EXPECT_EQ(motion.linear_damping, 0.1f);
    ASSERT_TRUE(expected.loaded());
    ASSERT_TRUE(actual.loaded());
    expect_same_vector(expected.world().getGravity(), actual.world().getGravity(), "gravity");
    EXPECT_EQ(actual.world().getGravity().z(), -9.81f);
    expect_same_solver(expected.world().getSolverInfo(), actual.world().getSolverInfo());
    EXPECT_EQ(actual.world().getSolverInfo().m_numIterations, 25);
    expect_same_bodies(expected, actual, {"zeta", "crate", "alpha", "crate#2", "ground"});
    expect_same_steps(expected, actual);
}

TEST(WorldRoundTrip, WritesTheSameBytesAsPhysics01ForAScenePhysics01Holds) {
    SerializedWorld source;
    source.add_body("a", std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)), 2.0f, btVector3(0, 0, 1));
    source.add_body("b", std::make_unique<btSphereShape>(0.5f), 1.0f, btVector3(0, 0, 3));
    source.add_body("c", std::make_unique<btBoxShape>(btVector3(10, 10, 0.5f)), 0.0f, btVector3(0, 0, -0.5f));
    const std::vector<char> data = source.serialized();
    Scene physics_01;
    std::string error;
    ASSERT_TRUE(read_bullet(reinterpret_cast<const unsigned char*>(data.data()), data.size(), physics_01, error));
    ReadingReport report;
    const Scene physics_02 = read_as_physics_02(data, report);
    EXPECT_FALSE(physics_02.world.has_gravity);
    EXPECT_EQ(written_data(physics_01), written_data(physics_02));
}

}  // namespace
}  // namespace morvex

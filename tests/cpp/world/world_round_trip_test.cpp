// physics-02 round trips of worlds Bullet's own serializer wrote: the data
// read into a Scene and written again, both rebuilt by Bullet's importer,
// give the same world in the same order, and step alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include <BulletFileLoader/btBulletFile.h>

#include "bullet_reading/bullet_reader.h"
#include "bullet_reading/record_members.h"
#include "bullet_writing/bullet_writer.h"
#include "scene/axis_footer.h"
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

// The fields of a collision object record that a rigid body's shares, of an
// older file only those its DNA holds.
void expect_same_object_fields(const btCollisionObjectFloatData& p, const btCollisionObjectFloatData& q,
                               const RecordMembers& members, int i) {
    EXPECT_EQ(p.m_deactivationTime, q.m_deactivationTime) << i;
    if (members.rolling_friction) {
        EXPECT_EQ(p.m_rollingFriction, q.m_rollingFriction) << i;
    }
    expect_same_floats(p.m_anisotropicFriction, q.m_anisotropicFriction, "anisotropic friction");
    EXPECT_EQ(p.m_hasAnisotropicFriction, q.m_hasAnisotropicFriction) << i;
    if (members.contact_stiffness_damping) {
        EXPECT_EQ(p.m_contactStiffness, q.m_contactStiffness) << i;
        EXPECT_EQ(p.m_contactDamping, q.m_contactDamping) << i;
    }
    EXPECT_EQ(p.m_contactProcessingThreshold, q.m_contactProcessingThreshold) << i;
    EXPECT_EQ(p.m_ccdMotionThreshold, q.m_ccdMotionThreshold) << i;
    EXPECT_EQ(p.m_ccdSweptSphereRadius, q.m_ccdSweptSphereRadius) << i;
    EXPECT_EQ(p.m_collisionFlags, q.m_collisionFlags) << i;
    EXPECT_EQ(p.m_activationState1, q.m_activationState1) << i;
    if (members.collision_filter) {
        EXPECT_EQ(p.m_collisionFilterGroup, q.m_collisionFilterGroup) << i;
        EXPECT_EQ(p.m_collisionFilterMask, q.m_collisionFilterMask) << i;
    }
}

// The fields of the body records the importer does not apply, read back by
// Bullet's parser; of an older file only those its DNA holds.
void expect_same_body_records(std::vector<char> expected_data, std::vector<char> actual_data) {
    bParse::btBulletFile expected(expected_data.data(), static_cast<int>(expected_data.size()));
    bParse::btBulletFile actual(actual_data.data(), static_cast<int>(actual_data.size()));
    expected.parse(false);
    actual.parse(false);
    const RecordMembers members = record_members(expected);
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
        EXPECT_EQ(a.m_linearSleepingThreshold, b.m_linearSleepingThreshold) << i;
        EXPECT_EQ(a.m_angularSleepingThreshold, b.m_angularSleepingThreshold) << i;
        expect_same_floats(a.m_gravity, b.m_gravity, "gravity");
        expect_same_floats(a.m_gravity_acceleration, b.m_gravity_acceleration, "gravity acceleration");
        expect_same_floats(a.m_invInertiaLocal, b.m_invInertiaLocal, "inverse local inertia");
        EXPECT_EQ(a.m_inverseMass, b.m_inverseMass) << i;
        expect_same_object_fields(a.m_collisionObjectData, b.m_collisionObjectData, members, i);
    }
}

// The records of plain collision objects, all the importer reads of them too.
void expect_same_object_records(std::vector<char> expected_data, std::vector<char> actual_data) {
    bParse::btBulletFile expected(expected_data.data(), static_cast<int>(expected_data.size()));
    bParse::btBulletFile actual(actual_data.data(), static_cast<int>(actual_data.size()));
    expected.parse(false);
    actual.parse(false);
    const RecordMembers members = record_members(expected);
    ASSERT_EQ(expected.m_collisionObjects.size(), actual.m_collisionObjects.size());
    for (int i = 0; i < expected.m_collisionObjects.size(); ++i) {
        const auto& p = *reinterpret_cast<const btCollisionObjectFloatData*>(expected.m_collisionObjects[i]);
        const auto& q = *reinterpret_cast<const btCollisionObjectFloatData*>(actual.m_collisionObjects[i]);
        EXPECT_STREQ(p.m_name, q.m_name) << i;
        for (int row = 0; row < 3; ++row)
            expect_same_floats(p.m_worldTransform.m_basis.m_el[row], q.m_worldTransform.m_basis.m_el[row], "basis");
        expect_same_floats(p.m_worldTransform.m_origin, q.m_worldTransform.m_origin, "origin");
        EXPECT_EQ(p.m_friction, q.m_friction) << i;
        EXPECT_EQ(p.m_restitution, q.m_restitution) << i;
        EXPECT_EQ(p.m_internalType, q.m_internalType) << i;
        EXPECT_EQ(static_cast<const btCollisionShapeData*>(p.m_collisionShape)->m_shapeType,
                  static_cast<const btCollisionShapeData*>(q.m_collisionShape)->m_shapeType)
            << i;
        expect_same_object_fields(p, q, members, i);
    }
}

// Bodies named in `apart` are those known to step apart.
void expect_same_steps(ImportedDefaultWorld& expected, ImportedDefaultWorld& actual,
                       const std::vector<std::string>& apart = {}) {
    expected.step(2.0);
    actual.step(2.0);
    for (int i = 0; i < expected.importer().getNumRigidBodies(); ++i) {
        const btVector3 moved = expected.body(i).getWorldTransform().getOrigin();
        const btScalar distance = (moved - actual.body(i).getWorldTransform().getOrigin()).length();
        if (std::find(apart.begin(), apart.end(), expected.name(i)) != apart.end())
            EXPECT_GT(distance, 1e-6) << expected.name(i);
        else
            EXPECT_LE(distance, 1e-6) << expected.name(i);
    }
}

std::vector<char> bullet_version_file(const std::string& version, const std::string& scene) {
    std::ifstream file(std::string(MORVEX_SOURCE_DIR) + "/tests/fixtures/bullet-versions/corpus/" + version +
                           "/float-64/" + scene + ".bullet",
                       std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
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
    alpha.setSleepingThresholds(0.5f, 0.75f);
    alpha.setDeactivationTime(1.25f);
    alpha.setRollingFriction(0.05f);
    alpha.setAnisotropicFriction(btVector3(1, 0.5f, 2), btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION);
    alpha.setContactStiffnessAndDamping(3000.0f, 0.2f);
    alpha.setContactProcessingThreshold(0.05f);
    alpha.setCcdMotionThreshold(0.1f);
    alpha.setCcdSweptSphereRadius(0.15f);
    alpha.setCollisionFlags(alpha.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    source.add_body("crate", std::make_unique<btBoxShape>(btVector3(0.3f, 0.3f, 0.3f)), 0.5f,
                    btVector3(-0.1f, 0.2f, 2.0f));
    source.add_body("ground", std::make_unique<btBoxShape>(btVector3(10, 10, 0.5f)), 0.0f, btVector3(0, 0, -0.5f));
    // What adding to a world decides, changed after.
    btRigidBody& zeta = *btRigidBody::upcast(source.world().getCollisionObjectArray()[0]);
    zeta.setGravity(btVector3(0, 0, -2.5f));
    zeta.forceActivationState(DISABLE_DEACTIVATION);
    zeta.getBroadphaseHandle()->m_collisionFilterGroup = 4;
    zeta.getBroadphaseHandle()->m_collisionFilterMask = 1 | 4;
    zeta.setCollisionFlags(zeta.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// The shapes physics-01 has no form for: a ground plane, cones along each
// axis and a body of several spheres falling onto it.
TEST(WorldRoundTrip, KeepsPlanesConesAndMultiSpheres) {
    SerializedWorld source;
    source.world().setGravity(btVector3(0, -9.81f, 0));
    source.add_body("ground", std::make_unique<btStaticPlaneShape>(btVector3(0.1f, 1, 0).normalized(), -0.5f), 0.0f,
                    btVector3(0, 0, 0));
    source.add_body("cone", std::make_unique<btConeShape>(0.5f, 1.5f), 1.0f, btVector3(0, 2, 0));
    source.add_body("cone_x", std::make_unique<btConeShapeX>(0.3f, 0.7f), 1.0f, btVector3(2, 2, 0));
    source.add_body("cone_z", std::make_unique<btConeShapeZ>(0.4f, 0.9f), 1.0f, btVector3(-2, 2, 0));
    const btVector3 centers[] = {btVector3(0, 0.5f, 0), btVector3(0.25f, -0.5f, 0.1f)};
    const btScalar radii[] = {0.3f, 0.45f};
    source.add_body("pair", std::make_unique<btMultiSphereShape>(centers, radii, 2), 2.0f, btVector3(0, 4, 1));
    const std::vector<char> data = source.serialized();
    ReadingReport report;
    const Scene scene = read_as_physics_02(data, report);
    EXPECT_TRUE(report.left_out.empty());
    const auto& cone_x = std::get<ConeParameters>(scene.bodies.at("cone_x").shape.parameters);
    EXPECT_EQ(cone_x.axis, Axis::x);
    EXPECT_EQ(cone_x.radius, 0.3f);
    EXPECT_EQ(cone_x.length, 0.7f);
    EXPECT_EQ(std::get<MultiSphereParameters>(scene.bodies.at("pair").shape.parameters).radii[1], 0.45f);

    ImportedDefaultWorld expected(data);
    ImportedDefaultWorld actual(written_data(scene));
    ASSERT_TRUE(expected.loaded());
    ASSERT_TRUE(actual.loaded());
    expect_same_bodies(expected, actual, {"ground", "cone", "cone_x", "cone_z", "pair"});
    const auto& plane = static_cast<const btStaticPlaneShape&>(*actual.body(0).getCollisionShape());
    const auto& original = static_cast<const btStaticPlaneShape&>(*expected.body(0).getCollisionShape());
    expect_same_vector(original.getPlaneNormal(), plane.getPlaneNormal(), "plane normal");
    EXPECT_EQ(original.getPlaneConstant(), plane.getPlaneConstant());
    for (int i = 1; i <= 3; ++i) {
        const auto& a = static_cast<const btConeShape&>(*expected.body(i).getCollisionShape());
        const auto& b = static_cast<const btConeShape&>(*actual.body(i).getCollisionShape());
        EXPECT_EQ(a.getRadius(), b.getRadius());
        EXPECT_EQ(a.getHeight(), b.getHeight());
        EXPECT_EQ(a.getConeUpIndex(), b.getConeUpIndex());
    }
    const auto& a = static_cast<const btMultiSphereShape&>(*expected.body(4).getCollisionShape());
    const auto& b = static_cast<const btMultiSphereShape&>(*actual.body(4).getCollisionShape());
    ASSERT_EQ(a.getSphereCount(), b.getSphereCount());
    for (int i = 0; i < a.getSphereCount(); ++i) {
        expect_same_vector(a.getSpherePosition(i), b.getSpherePosition(i), "sphere");
        EXPECT_EQ(a.getSphereRadius(i), b.getSphereRadius(i));
    }
    expect_same_body_records(data, written_data(scene));
    expect_same_steps(expected, actual);
    // They did fall onto the plane and stay above it.
    EXPECT_GT(actual.body(4).getWorldTransform().getOrigin().y(), -1.0f);
    EXPECT_LT(actual.body(4).getWorldTransform().getOrigin().y(), 3.0f);
}

void expect_same_compound(const btCompoundShape& expected, const btCompoundShape& actual) {
    ASSERT_EQ(expected.getNumChildShapes(), actual.getNumChildShapes());
    for (int i = 0; i < expected.getNumChildShapes(); ++i) {
        const btTransform& a = expected.getChildTransform(i);
        const btTransform& b = actual.getChildTransform(i);
        expect_same_vector(a.getOrigin(), b.getOrigin(), "child origin");
        for (int row = 0; row < 3; ++row) expect_same_vector(a.getBasis()[row], b.getBasis()[row], "child basis");
        const btCollisionShape& p = *expected.getChildShape(i);
        const btCollisionShape& q = *actual.getChildShape(i);
        ASSERT_EQ(p.getShapeType(), q.getShapeType());
        if (p.getShapeType() == COMPOUND_SHAPE_PROXYTYPE)
            expect_same_compound(static_cast<const btCompoundShape&>(p), static_cast<const btCompoundShape&>(q));
    }
}

// A compound of several children, one of them a compound again, one shape
// shared by two children, dropped onto the ground.
TEST(WorldRoundTrip, KeepsCompoundsOfSeveralAndNestedChildren) {
    // The world's bodies go before the shapes they use.
    btBoxShape shared(btVector3(0.2f, 0.2f, 0.2f));
    btSphereShape ball(0.3f);
    btCompoundShape inner;
    SerializedWorld source;
    source.world().setGravity(btVector3(0, 0, -10));
    inner.addChildShape(btTransform(btQuaternion(btVector3(0, 0, 1), 0.3f), btVector3(0.5f, 0, 0)), &shared);
    inner.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(-0.5f, 0, 0)), &ball);
    auto outer = std::make_unique<btCompoundShape>();
    outer->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 0.25f)), &shared);
    outer->addChildShape(btTransform(btQuaternion(btVector3(1, 0, 0), 0.7f), btVector3(0, 0.6f, 0)), &inner);
    outer->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0.1f, -0.6f, 0)), &shared);
    source.add_body("ground", std::make_unique<btBoxShape>(btVector3(10, 10, 0.5f)), 0.0f, btVector3(0, 0, -0.5f));
    source.add_body("cluster", std::move(outer), 3.0f, btVector3(0, 0, 2));
    const std::vector<char> data = source.serialized();
    ReadingReport report;
    const Scene scene = read_as_physics_02(data, report);
    EXPECT_TRUE(report.left_out.empty());
    const Shape& compound = scene.bodies.at("cluster").shape;
    EXPECT_EQ(shape_type(compound), ShapeType::compound);
    ASSERT_EQ(compound.children.size(), 3u);
    EXPECT_EQ(compound.children[1].shape.children.size(), 2u);

    ImportedDefaultWorld expected(data);
    ImportedDefaultWorld actual(written_data(scene));
    ASSERT_TRUE(expected.loaded());
    ASSERT_TRUE(actual.loaded());
    expect_same_bodies(expected, actual, {"ground", "cluster"});
    expect_same_compound(static_cast<const btCompoundShape&>(*expected.body(1).getCollisionShape()),
                         static_cast<const btCompoundShape&>(*actual.body(1).getCollisionShape()));
    expect_same_body_records(data, written_data(scene));
    expect_same_steps(expected, actual);
    EXPECT_LT(actual.body(1).getWorldTransform().getOrigin().z(), 1.5f);
}

// A square of two triangles, 10 wide, in the plane y = 0.
struct SquareMesh {
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    const btScalar vertices[12] = {-5, 0, -5, 5, 0, -5, 5, 0, 5, -5, 0, 5};
    btTriangleIndexVertexArray mesh;

    SquareMesh() {
        btIndexedMesh part;
        part.m_numTriangles = 2;
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices);
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = 4;
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices);
        part.m_vertexStride = 3 * sizeof(btScalar);
        mesh.addIndexedMesh(part, PHY_INTEGER);
    }
};

// Margins that are fields of their own, other than Bullet's defaults; the
// importer sets each.
TEST(WorldRoundTrip, KeepsTheMarginsOfConesHullsMultiSpheresMeshesAndCompounds) {
    btSphereShape ball(0.25f);
    SquareMesh square;
    btTriangleIndexVertexArray& mesh_data = square.mesh;
    SerializedWorld source;
    auto mesh = std::make_unique<btBvhTriangleMeshShape>(&mesh_data, true);
    mesh->setMargin(0.01f);
    source.add_body("ground", std::move(mesh), 0.0f, btVector3(0, 0, 0));
    auto cone = std::make_unique<btConeShape>(0.5f, 1.0f);
    cone->setMargin(0.1f);
    source.add_body("cone", std::move(cone), 1.0f, btVector3(0, 2, 0));
    const btScalar points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    auto hull = std::make_unique<btConvexHullShape>(points, 4, 3 * sizeof(btScalar));
    hull->setMargin(0.02f);
    source.add_body("hull", std::move(hull), 1.0f, btVector3(2, 2, 0));
    const btVector3 centers[] = {btVector3(0, 0.3f, 0), btVector3(0, -0.3f, 0)};
    const btScalar radii[] = {0.2f, 0.3f};
    auto spheres = std::make_unique<btMultiSphereShape>(centers, radii, 2);
    spheres->setMargin(0.07f);
    source.add_body("spheres", std::move(spheres), 1.0f, btVector3(-2, 2, 0));
    auto compound = std::make_unique<btCompoundShape>();
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0.3f, 0, 0)), &ball);
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(-0.3f, 0, 0)), &ball);
    compound->setMargin(0.05f);
    source.add_body("pair", std::move(compound), 1.0f, btVector3(0, 4, 0));
    const std::vector<char> data = source.serialized();
    ReadingReport report;
    const Scene scene = read_as_physics_02(data, report);
    EXPECT_TRUE(scene.bodies.at("cone").shape.has_margin);
    EXPECT_EQ(scene.bodies.at("cone").shape.margin, 0.1f);
    EXPECT_FALSE(scene.bodies.at("pair").shape.children[0].shape.has_margin);

    ImportedDefaultWorld expected(data);
    ImportedDefaultWorld actual(written_data(scene));
    ASSERT_TRUE(expected.loaded());
    ASSERT_TRUE(actual.loaded());
    const std::vector<std::string> names = {"ground", "cone", "hull", "spheres", "pair"};
    expect_same_bodies(expected, actual, names);
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        EXPECT_EQ(expected.body(i).getCollisionShape()->getMargin(), actual.body(i).getCollisionShape()->getMargin())
            << names[i];
    EXPECT_EQ(actual.body(1).getCollisionShape()->getMargin(), 0.1f);
    expect_same_body_records(data, written_data(scene));
    expect_same_steps(expected, actual);
}

// Hulls, meshes and multi-spheres hold their points unscaled and the scaling
// beside them; the importer scales them itself.
TEST(WorldRoundTrip, KeepsTheScalingOfHullsMeshesAndMultiSpheresApart) {
    SquareMesh square;
    btTriangleIndexVertexArray& mesh_data = square.mesh;
    mesh_data.setScaling(btVector3(2, 1, 0.5f));
    SerializedWorld source;
    source.add_body("ground", std::make_unique<btBvhTriangleMeshShape>(&mesh_data, true), 0.0f, btVector3(0, 0, 0));
    const btScalar points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    auto hull = std::make_unique<btConvexHullShape>(points, 4, 3 * sizeof(btScalar));
    hull->setLocalScaling(btVector3(1.5f, 0.75f, 1.1f));
    source.add_body("hull", std::move(hull), 1.0f, btVector3(1, 2, 0));
    const btVector3 centers[] = {btVector3(0, 0.3f, 0), btVector3(0, -0.3f, 0)};
    const btScalar radii[] = {0.2f, 0.3f};
    auto spheres = std::make_unique<btMultiSphereShape>(centers, radii, 2);
    spheres->setLocalScaling(btVector3(1, 2, 1));
    source.add_body("spheres", std::move(spheres), 1.0f, btVector3(-1, 2, 0));
    const std::vector<char> data = source.serialized();
    ReadingReport report;
    const Scene scene = read_as_physics_02(data, report);
    const Shape& hull_shape = scene.bodies.at("hull").shape;
    EXPECT_TRUE(hull_shape.has_scaling);
    EXPECT_EQ(hull_shape.scaling.x, 1.5f);
    EXPECT_EQ(std::get<HullParameters>(hull_shape.parameters).points[1].x, 1.0);
    EXPECT_EQ(std::get<MeshParameters>(scene.bodies.at("ground").shape.parameters).vertices[1].x, 5.0);

    ImportedDefaultWorld expected(data);
    ImportedDefaultWorld actual(written_data(scene));
    ASSERT_TRUE(expected.loaded());
    ASSERT_TRUE(actual.loaded());
    const std::vector<std::string> names = {"ground", "hull", "spheres"};
    expect_same_bodies(expected, actual, names);
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        expect_same_vector(expected.body(i).getCollisionShape()->getLocalScaling(),
                           actual.body(i).getCollisionShape()->getLocalScaling(), names[i]);
    // The importer does not apply a mesh's scaling; its record holds it.
    std::vector<char> written = written_data(scene);
    bParse::btBulletFile file(written.data(), static_cast<int>(written.size()));
    file.parse(false);
    const auto& ground = *reinterpret_cast<const btRigidBodyFloatData*>(file.m_rigidBodies[0]);
    const auto* mesh = static_cast<const btTriangleMeshShapeData*>(ground.m_collisionObjectData.m_collisionShape);
    EXPECT_EQ(mesh->m_meshInterface.m_scaling.m_floats[0], 2.0f);
    EXPECT_EQ(mesh->m_meshInterface.m_scaling.m_floats[2], 0.5f);
    expect_same_body_records(data, written_data(scene));
    expect_same_steps(expected, actual);
}

// The message of reading a body whose compound is `outer`.
std::string compound_reading_error(std::unique_ptr<btCompoundShape> outer) {
    SerializedWorld source;
    source.add_body("cluster", std::move(outer), 0.0f, btVector3(0, 0, 0));
    const std::vector<char> data = source.serialized();
    ReadingOptions options;
    options.schema = DocumentSchema::physics_02;
    Scene scene;
    ReadingReport report;
    std::string error;
    EXPECT_FALSE(read_bullet(reinterpret_cast<const unsigned char*>(data.data()), data.size(), options, scene, report,
                             error));
    return error;
}

TEST(WorldRoundTrip, RefusesCompoundsTooDeepOrHoldingOneCompoundTwice) {
    btSphereShape ball(0.5f);
    std::vector<std::unique_ptr<btCompoundShape>> levels;
    btCollisionShape* inner = &ball;
    for (int i = 0; i < MAX_COMPOUND_DEPTH; ++i) {
        levels.push_back(std::make_unique<btCompoundShape>());
        levels.back()->addChildShape(btTransform::getIdentity(), inner);
        levels.back()->addChildShape(btTransform::getIdentity(), &ball);
        inner = levels.back().get();
    }
    auto too_deep = std::make_unique<btCompoundShape>();
    too_deep->addChildShape(btTransform::getIdentity(), inner);
    too_deep->addChildShape(btTransform::getIdentity(), &ball);
    EXPECT_EQ(compound_reading_error(std::move(too_deep)),
              "Body cluster (#0) compound shapes nested deeper than 64 are not supported");
    auto twice = std::make_unique<btCompoundShape>();
    twice->addChildShape(btTransform::getIdentity(), levels[0].get());
    twice->addChildShape(btTransform::getIdentity(), levels[0].get());
    EXPECT_EQ(compound_reading_error(std::move(twice)), "Body cluster (#0) compound shape holds one compound twice");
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
    const BodyCollision& zeta = scene.bodies.at("zeta").collision;
    EXPECT_TRUE(zeta.has_collision_filter);
    EXPECT_EQ(zeta.collision_filter_mask, 5);
    EXPECT_EQ(zeta.activation_state, DISABLE_DEACTIVATION);
    EXPECT_FALSE(scene.bodies.at("crate").collision.has_collision_filter);
    EXPECT_FALSE(scene.bodies.at("ground").motion.has_gravity);
    ASSERT_TRUE(expected.loaded());
    ASSERT_TRUE(actual.loaded());
    expect_same_vector(expected.world().getGravity(), actual.world().getGravity(), "gravity");
    EXPECT_EQ(actual.world().getGravity().z(), -9.81f);
    expect_same_solver(expected.world().getSolverInfo(), actual.world().getSolverInfo());
    EXPECT_EQ(actual.world().getSolverInfo().m_numIterations, 25);
    expect_same_bodies(expected, actual, {"zeta", "crate", "alpha", "crate#2", "ground"});
    expect_same_steps(expected, actual);
}

// Boxes and a ball falling onto plain collision objects (a floor and a
// tilted ramp, btCollisionObject added with addCollisionObject), added among
// the rigid bodies; the ramp has settings of its own, some set after adding
// it, as an application would.
void fill_objects_among_bodies(SerializedWorld& source) {
    source.world().setGravity(btVector3(0, 0, -9.81f));
    source.add_body("crate", std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)), 2.0f, btVector3(0, 0, 1.5f));
    source.add_collision_object("floor", std::make_unique<btBoxShape>(btVector3(10, 10, 0.5f)),
                                btTransform(btQuaternion::getIdentity(), btVector3(0, 0, -0.5f)));
    source.add_body("ball", std::make_unique<btSphereShape>(0.3f), 1.0f, btVector3(3.2f, 0, 2));
    btCollisionObject& ramp = source.add_collision_object(
        "ramp", std::make_unique<btBoxShape>(btVector3(1, 1, 0.1f)),
        btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(3, 0, 0.5f)));
    ramp.getBroadphaseHandle()->m_collisionFilterGroup = 4;
    ramp.getBroadphaseHandle()->m_collisionFilterMask = 1 | 4;
    ramp.setFriction(0.7f);
    ramp.setRestitution(0.3f);
    ramp.setRollingFriction(0.05f);
    ramp.setAnisotropicFriction(btVector3(1, 0.5f, 2));
    ramp.setContactStiffnessAndDamping(3000.0f, 0.2f);
    ramp.setContactProcessingThreshold(0.05f);
    ramp.setCcdMotionThreshold(0.1f);
    ramp.setCcdSweptSphereRadius(0.15f);
    ramp.setDeactivationTime(1.25f);
    ramp.setCollisionFlags(ramp.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    ramp.forceActivationState(DISABLE_DEACTIVATION);
    source.add_body("post", std::make_unique<btCylinderShapeZ>(btVector3(0.2f, 0.2f, 1)), 0.0f, btVector3(-3, 0, 1));
}

TEST(WorldRoundTrip, KeepsPlainCollisionObjectsAfterTheRigidBodiesWithTheirSettings) {
    SerializedWorld source;
    fill_objects_among_bodies(source);
    const std::vector<char> data = source.serialized();
    ReadingReport report;
    const Scene scene = read_as_physics_02(data, report);
    EXPECT_TRUE(report.left_out.empty());
    std::vector<std::string> order;
    for (const auto& body : scene.body_order) order.push_back(body->first);
    const std::vector<std::string> names = {"crate", "ball", "post", "floor", "ramp"};
    EXPECT_EQ(order, names);
    const Body& floor = scene.bodies.at("floor");
    EXPECT_TRUE(floor.collision_object);
    EXPECT_EQ(floor.type, BodyType::static_);
    EXPECT_EQ(floor.friction, 0.5f);
    // What adding it to the world gives: active, of the static filter.
    EXPECT_EQ(floor.collision.activation_state, 0);
    EXPECT_FALSE(floor.collision.has_collision_filter);
    EXPECT_FALSE(floor.collision.has_collision_flags);
    const Body& ramp = scene.bodies.at("ramp");
    EXPECT_EQ(ramp.restitution, 0.3f);
    EXPECT_EQ(ramp.collision.rolling_friction, 0.05f);
    EXPECT_EQ(ramp.collision.activation_state, DISABLE_DEACTIVATION);
    EXPECT_TRUE(ramp.collision.has_collision_filter);
    EXPECT_EQ(ramp.collision.collision_filter_group, 4);
    EXPECT_EQ(ramp.collision.collision_filter_mask, 5);
    EXPECT_FALSE(scene.bodies.at("post").collision_object);

    const std::vector<char> written = written_data(scene);
    expect_same_body_records(data, written);
    expect_same_object_records(data, written);
    ImportedDefaultWorld expected(data);
    ImportedDefaultWorld actual(written);
    ASSERT_TRUE(expected.loaded());
    ASSERT_TRUE(actual.loaded());
    // Bullet's importer builds a collision object as a static rigid body, and
    // from single-precision data gives it Bullet's friction and restitution,
    // not the record's.
    expect_same_bodies(expected, actual, names);
    EXPECT_EQ(actual.body(4).getInternalType(), btCollisionObject::CO_RIGID_BODY);
    EXPECT_TRUE(actual.body(4).isStaticObject());
    EXPECT_EQ(actual.body(4).getFriction(), 0.5f);
    EXPECT_EQ(actual.body(4).getRestitution(), 0.0f);
    expect_same_steps(expected, actual);
    // The crate came to rest on the floor, the ball rolled off the ramp.
    EXPECT_NEAR(actual.body(0).getWorldTransform().getOrigin().z(), 0.5f, 0.05f);
    EXPECT_GT(actual.body(1).getWorldTransform().getOrigin().x(), 3.5f);
}

TEST(WorldRoundTrip, Physics01LeavesOutPlainCollisionObjectsAndSaysSo) {
    SerializedWorld source;
    fill_objects_among_bodies(source);
    const std::vector<char> data = source.serialized();
    Scene scene;
    ReadingReport report;
    std::string error;
    ASSERT_TRUE(read_bullet(reinterpret_cast<const unsigned char*>(data.data()), data.size(), ReadingOptions(), scene,
                            report, error));
    EXPECT_EQ(scene.bodies.size(), 3u);
    ASSERT_EQ(report.left_out.count(LEFT_OUT_COLLISION_OBJECTS), 1u);
    EXPECT_EQ(report.left_out.at(LEFT_OUT_COLLISION_OBJECTS).names, (std::vector<std::string>{"floor", "ramp"}));
}

// A flywheel of an inertia of its own (setMassProps, then updateInertiaTensor,
// as Bullet asks), a rod with none about one axis, and a crate of a mass whose
// inverse reads back as another mass: Bullet's importer gives each the
// shape's own inertia; their records keep theirs.
TEST(WorldRoundTrip, KeepsALocalInertiaThatIsNotTheShapesOwn) {
    SerializedWorld source;
    source.world().setGravity(btVector3(0, 0, -10));
    source.add_body("ground", std::make_unique<btBoxShape>(btVector3(10, 10, 0.5f)), 0.0f, btVector3(0, 0, -0.5f));
    btRigidBody& flywheel =
        source.add_body("flywheel", std::make_unique<btCylinderShapeZ>(btVector3(0.5f, 0.5f, 0.1f)), 4.0f,
                        btVector3(0, 0, 1));
    flywheel.setMassProps(4.0f, btVector3(1.7f, 1.7f, 0.45f));
    flywheel.updateInertiaTensor();
    flywheel.setAngularVelocity(btVector3(0.5f, 0, 8));
    btRigidBody& rod = source.add_body("rod", std::make_unique<btBoxShape>(btVector3(1, 0.05f, 0.05f)), 1.0f,
                                       btVector3(2, 0, 1));
    rod.setMassProps(1.0f, btVector3(0, 0.3f, 0.3f));
    rod.updateInertiaTensor();
    source.add_body("crate", std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)), 3.25f, btVector3(-2, 0, 1));
    const std::vector<char> data = source.serialized();
    ReadingReport report;
    const Scene scene = read_as_physics_02(data, report);
    const BodyMotion& wheel = scene.bodies.at("flywheel").motion;
    ASSERT_TRUE(wheel.has_local_inertia);
    EXPECT_EQ(wheel.local_inertia.x, 1.0 / double(1.0f / 1.7f));
    EXPECT_EQ(static_cast<float>(wheel.local_inertia.x), 1.7f);
    EXPECT_EQ(static_cast<float>(wheel.local_inertia.z), 0.45f);
    EXPECT_EQ(scene.bodies.at("rod").motion.local_inertia.x, 0.0);
    // 1 / (1 / 3.25) is not 3.25 in 32 bits; 3.25 is the mass of both the
    // record's inverse and its inertia.
    EXPECT_NE(1.0f / (1.0f / 3.25f), 3.25f);
    EXPECT_EQ(scene.bodies.at("crate").mass, 3.25);
    EXPECT_FALSE(scene.bodies.at("crate").motion.has_local_inertia);
    EXPECT_FALSE(scene.bodies.at("ground").motion.has_local_inertia);

    const std::vector<char> written = written_data(scene);
    expect_same_body_records(data, written);
    bParse::btBulletFile original(const_cast<char*>(data.data()), static_cast<int>(data.size()));
    bParse::btBulletFile copy(const_cast<char*>(written.data()), static_cast<int>(written.size()));
    original.parse(false);
    copy.parse(false);
    for (int i = 0; i < original.m_rigidBodies.size(); ++i) {
        const auto& a = *reinterpret_cast<const btRigidBodyFloatData*>(original.m_rigidBodies[i]);
        const auto& b = *reinterpret_cast<const btRigidBodyFloatData*>(copy.m_rigidBodies[i]);
        for (int row = 0; row < 3; ++row)
            expect_same_floats(a.m_invInertiaTensorWorld.m_el[row], b.m_invInertiaTensorWorld.m_el[row],
                               "inverse inertia in the world");
    }
    ImportedDefaultWorld expected(data);
    ImportedDefaultWorld actual(written);
    ASSERT_TRUE(expected.loaded());
    ASSERT_TRUE(actual.loaded());
    expect_same_bodies(expected, actual, {"ground", "flywheel", "rod", "crate"});
    btVector3 own_inertia;
    btCylinderShapeZ(btVector3(0.5f, 0.5f, 0.1f)).calculateLocalInertia(4.0f, own_inertia);
    expect_same_vector(own_inertia, actual.body(1).getLocalInertia(), "the importer's inertia");
    expect_same_steps(expected, actual);
}

TEST(WorldRoundTrip, OlderFilesLackMembersOfTheCollisionObjectRecord) {
    for (const auto& [version, filter, contact, rolling] :
         {std::tuple{"2.80", false, false, false}, {"2.82", false, false, true}, {"2.89", true, true, true}}) {
        std::vector<char> data = bullet_version_file(version, "supported");
        bParse::btBulletFile file(data.data(), static_cast<int>(data.size()));
        file.parse(false);
        const RecordMembers members = record_members(file);
        EXPECT_EQ(members.collision_filter, filter) << version;
        EXPECT_EQ(members.contact_stiffness_damping, contact) << version;
        EXPECT_EQ(members.rolling_friction, rolling) << version;
    }
    ReadingReport report;
    const Scene scene = read_as_physics_02(bullet_version_file("2.82", "supported"), report);
    for (const auto& [name, body] : scene.bodies) {
        EXPECT_FALSE(body.collision.has_collision_filter) << name;
        EXPECT_EQ(body.collision.contact_stiffness, BULLET_LARGE_FLOAT) << name;
    }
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


struct VersionCase {
    const char* version;
    const char* scene;
    std::vector<std::string> apart;  // bodies that still step apart
};

// The constraints keep both frames as their records hold them, so box and
// sphere step alike; 2.82's capsules keep their margin of 0.04, which
// Bullet's constructor would make their radius. Bullet's importer reads
// 2.85's bodies as static, so 2.85 has no case here.
const VersionCase VERSION_CASES[] = {
    {"2.82", "supported", {}},
    {"2.82", "compound1", {}},
    {"2.89", "supported", {}},
    {"2.89", "compound1", {}},
    {"3.09", "supported", {}},
    {"3.09", "compound1", {}},
    {"3.25", "supported", {}},
    {"3.25", "compound1", {}},
};

// Files Bullet 2.82 to 3.25 wrote: the same world, body by body, stepping
// alike but where a case says otherwise.
TEST(WorldRoundTrip, RebuildsBulletVersionsFilesAsTheyWere) {
    for (const VersionCase& version_case : VERSION_CASES) {
        SCOPED_TRACE(std::string(version_case.version) + "/" + version_case.scene);
        {
            const std::vector<char> data = bullet_version_file(version_case.version, version_case.scene);
            ASSERT_FALSE(data.empty());
            ReadingReport report;
            const Scene scene = read_as_physics_02(data, report);
            EXPECT_TRUE(report.left_out.empty());
            ImportedDefaultWorld expected(data);
            ImportedDefaultWorld actual(written_data(scene));
            ASSERT_TRUE(expected.loaded());
            ASSERT_TRUE(actual.loaded());
            std::vector<std::string> names;
            for (int i = 0; i < expected.importer().getNumRigidBodies(); ++i) names.push_back(expected.name(i));
            expect_same_vector(expected.world().getGravity(), actual.world().getGravity(), "gravity");
            expect_same_solver(expected.world().getSolverInfo(), actual.world().getSolverInfo());
            expect_same_bodies(expected, actual, names);
            expect_same_body_records(data, written_data(scene));
            expect_same_steps(expected, actual, version_case.apart);
        }
    }
}

}  // namespace
}  // namespace morvex

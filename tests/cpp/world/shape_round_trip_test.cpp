// physics-02 round trips of shapes Bullet's own serializer wrote with
// margins and scaling of their own, scaled BVH meshes and GImpact meshes:
// the shape records read back by Bullet's parser are bit for bit the
// source's, Bullet's importer rebuilds the same shapes, and the worlds step
// alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <BulletCollision/CollisionShapes/btBox2dShape.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>
#include <BulletFileLoader/btBulletFile.h>

#include "scene_data.h"
#include "simulated_world.h"

namespace morvex {
namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

void expect_same_bits(float expected, float actual, const std::string& what) {
    EXPECT_TRUE(same_bits(expected, actual)) << what << ": " << expected << " became " << actual;
}

void expect_same_triple(const btVector3FloatData& expected, const btVector3FloatData& actual,
                        const std::string& what) {
    for (int i = 0; i < 3; ++i) expect_same_bits(expected.m_floats[i], actual.m_floats[i], what + " " + std::to_string(i));
}

void expect_same_vector(const btVector3& expected, const btVector3& actual, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(expected[i], actual[i]) << what << " [" << i << "]";
}

// The data parsed by Bullet's own file loader, the bodies' records in order.
struct ParsedFile {
    std::vector<char> data;
    bParse::btBulletFile file;

    explicit ParsedFile(std::vector<char> bytes)
        : data(std::move(bytes)), file(data.data(), static_cast<int>(data.size())) {
        file.parse(false);
    }
    int bodies() const { return file.m_rigidBodies.size(); }
    const btRigidBodyFloatData& body(int index) const {
        return *reinterpret_cast<const btRigidBodyFloatData*>(file.m_rigidBodies[index]);
    }
    const btCollisionShapeData& shape(int index) const { 
        return *static_cast<const btCollisionShapeData*>(body(index).m_collisionObjectData.m_collisionShape);
    }
};

// Each triangle's three vertices, whichever index array the part holds.
std::vector<float> triangle_corners(const btStridingMeshInterfaceData& mesh) {
    std::vector<float> corners;
    for (int p = 0; p < mesh.m_numMeshParts; ++p) {
        const btMeshPartData& part = mesh.m_meshPartsPtr[p];
        for (int i = 0; i < 3 * part.m_numTriangles; ++i) {
            int index = 0;
            if (part.m_indices32)
                index = part.m_indices32[i].m_value;
            else if (part.m_3indices16)
                index = static_cast<unsigned short>(part.m_3indices16[i / 3].m_values[i % 3]);
            else
                index = static_cast<unsigned short>(part.m_indices16[i].m_value);
            for (int axis = 0; axis < 3; ++axis) corners.push_back(part.m_vertices3f[index].m_floats[axis]);
        }
    }
    return corners;
}

void expect_same_mesh(const btStridingMeshInterfaceData& expected, const btStridingMeshInterfaceData& actual,
                      const std::string& what) {
    expect_same_triple(expected.m_scaling, actual.m_scaling, what + " mesh scaling");
    EXPECT_EQ(triangle_corners(expected), triangle_corners(actual)) << what;
}

void expect_same_trimesh(const btTriangleMeshShapeData& expected, const btTriangleMeshShapeData& actual,
                         const std::string& what) {
    expect_same_bits(expected.m_collisionMargin, actual.m_collisionMargin, what + " margin");
    expect_same_mesh(expected.m_meshInterface, actual.m_meshInterface, what);
}

// A cylinder's radii along both axes but its own, as the document holds
// them: the one Bullet's getRadius reads, which Bullet's importer reads too.
void expect_one_radius(const btCylinderShapeData& expected, const btCylinderShapeData& actual,
                       const std::string& what) {
    const int up = expected.m_upAxis;
    const int radial = up == 0 ? 1 : 0;
    const float* a = expected.m_convexInternalShapeData.m_implicitShapeDimensions.m_floats;
    const float* b = actual.m_convexInternalShapeData.m_implicitShapeDimensions.m_floats;
    expect_same_bits(a[up], b[up], what + " length");
    expect_same_bits(a[radial], b[radial], what + " radius");
    EXPECT_NE(a[3 - up - radial], b[3 - up - radial]) << what;
    expect_same_bits(a[radial], b[3 - up - radial], what + " second radius");
}

void expect_same_shape_record(const btCollisionShapeData& expected, const btCollisionShapeData& actual,
                              const std::string& what, bool one_radius = false);

void expect_same_compound(const btCompoundShapeData& expected, const btCompoundShapeData& actual,
                          const std::string& what) {
    expect_same_bits(expected.m_collisionMargin, actual.m_collisionMargin, what + " margin");
    ASSERT_EQ(expected.m_numChildShapes, actual.m_numChildShapes) << what;
    for (int i = 0; i < expected.m_numChildShapes; ++i) {
        const btCompoundShapeChildData& a = expected.m_childShapePtr[i];
        const btCompoundShapeChildData& b = actual.m_childShapePtr[i];
        const std::string child = what + " child " + std::to_string(i);
        for (int row = 0; row < 3; ++row)
            expect_same_triple(a.m_transform.m_basis.m_el[row], b.m_transform.m_basis.m_el[row], child + " basis");
        expect_same_triple(a.m_transform.m_origin, b.m_transform.m_origin, child + " origin");
        expect_same_shape_record(*a.m_childShape, *b.m_childShape, child);
    }
}

// Every field of the shape records the importer reads, bit for bit; where
// `one_radius`, a cylinder's radii as one_radius compares them.
void expect_same_shape_record(const btCollisionShapeData& expected, const btCollisionShapeData& actual,
                              const std::string& what, bool one_radius) {
    ASSERT_EQ(expected.m_shapeType, actual.m_shapeType) << what;
    switch (expected.m_shapeType) {
        case COMPOUND_SHAPE_PROXYTYPE:
            return expect_same_compound(reinterpret_cast<const btCompoundShapeData&>(expected),
                                        reinterpret_cast<const btCompoundShapeData&>(actual), what);
        case TRIANGLE_MESH_SHAPE_PROXYTYPE:
            return expect_same_trimesh(reinterpret_cast<const btTriangleMeshShapeData&>(expected),
                                       reinterpret_cast<const btTriangleMeshShapeData&>(actual), what);
        case CONVEX_HULL_SHAPE_PROXYTYPE: {
            const auto& a = reinterpret_cast<const btConvexHullShapeData&>(expected);
            const auto& b = reinterpret_cast<const btConvexHullShapeData&>(actual);
            ASSERT_EQ(a.m_numUnscaledPoints, b.m_numUnscaledPoints) << what;
            for (int i = 0; i < a.m_numUnscaledPoints; ++i)
                expect_same_triple(a.m_unscaledPointsFloatPtr[i], b.m_unscaledPointsFloatPtr[i], what + " point");
            break;
        }
        case MULTI_SPHERE_SHAPE_PROXYTYPE: {
            const auto& a = reinterpret_cast<const btMultiSphereShapeData&>(expected);
            const auto& b = reinterpret_cast<const btMultiSphereShapeData&>(actual);
            ASSERT_EQ(a.m_localPositionArraySize, b.m_localPositionArraySize) << what;
            for (int i = 0; i < a.m_localPositionArraySize; ++i) {
                expect_same_triple(a.m_localPositionArrayPtr[i].m_pos, b.m_localPositionArrayPtr[i].m_pos,
                                   what + " centre");
                expect_same_bits(a.m_localPositionArrayPtr[i].m_radius, b.m_localPositionArrayPtr[i].m_radius,
                                 what + " sphere radius");
            }
            break;
        }
        case STATIC_PLANE_PROXYTYPE: {
            const auto& a = reinterpret_cast<const btStaticPlaneShapeData&>(expected);
            const auto& b = reinterpret_cast<const btStaticPlaneShapeData&>(actual);
            expect_same_triple(a.m_localScaling, b.m_localScaling, what + " scaling");
            expect_same_triple(a.m_planeNormal, b.m_planeNormal, what + " normal");
            expect_same_bits(a.m_planeConstant, b.m_planeConstant, what + " constant");
            return;
        }
        case SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE: {
            const auto& a = reinterpret_cast<const btScaledTriangleMeshShapeData&>(expected);
            const auto& b = reinterpret_cast<const btScaledTriangleMeshShapeData&>(actual);
            expect_same_triple(a.m_localScaling, b.m_localScaling, what + " scaling");
            expect_same_trimesh(a.m_trimeshShapeData, b.m_trimeshShapeData, what);
            return;
        }
        case GIMPACT_SHAPE_PROXYTYPE: {
            const auto& a = reinterpret_cast<const btGImpactMeshShapeData&>(expected);
            const auto& b = reinterpret_cast<const btGImpactMeshShapeData&>(actual);
            expect_same_triple(a.m_localScaling, b.m_localScaling, what + " scaling");
            expect_same_bits(a.m_collisionMargin, b.m_collisionMargin, what + " margin");
            EXPECT_EQ(a.m_gimpactSubType, b.m_gimpactSubType) << what;
            expect_same_mesh(a.m_meshInterface, b.m_meshInterface, what);
            return;
        }
        default:
            break;
    }
    const auto& a = reinterpret_cast<const btConvexInternalShapeData&>(expected);
    const auto& b = reinterpret_cast<const btConvexInternalShapeData&>(actual);
    expect_same_triple(a.m_localScaling, b.m_localScaling, what + " scaling");
    // Bullet leaves a sphere's other dimensions, a hull's and a multi-sphere's
    // unset, and its importer reads none of them.
    if (one_radius && expected.m_shapeType == CYLINDER_SHAPE_PROXYTYPE)
        expect_one_radius(reinterpret_cast<const btCylinderShapeData&>(expected),
                          reinterpret_cast<const btCylinderShapeData&>(actual), what);
    else if (expected.m_shapeType == SPHERE_SHAPE_PROXYTYPE)
        expect_same_bits(a.m_implicitShapeDimensions.m_floats[0], b.m_implicitShapeDimensions.m_floats[0],
                         what + " radius");
    else if (expected.m_shapeType != CONVEX_HULL_SHAPE_PROXYTYPE && expected.m_shapeType != MULTI_SPHERE_SHAPE_PROXYTYPE)
        expect_same_triple(a.m_implicitShapeDimensions, b.m_implicitShapeDimensions, what + " dimensions");
    expect_same_bits(a.m_collisionMargin, b.m_collisionMargin, what + " margin");
    // Each axial record holds its axis after the common part.
    if (expected.m_shapeType == CYLINDER_SHAPE_PROXYTYPE || expected.m_shapeType == CAPSULE_SHAPE_PROXYTYPE ||
        expected.m_shapeType == CONE_SHAPE_PROXYTYPE)
        EXPECT_EQ(reinterpret_cast<const btCapsuleShapeData&>(expected).m_upAxis,
                  reinterpret_cast<const btCapsuleShapeData&>(actual).m_upAxis)
            << what;
}

// `one_radius`: the names of the bodies whose cylinder has two radii.
void expect_same_shape_records(const std::vector<char>& expected_data, const std::vector<char>& actual_data,
                               const std::vector<std::string>& one_radius = {}) {
    const ParsedFile expected(expected_data);
    const ParsedFile actual(actual_data);
    ASSERT_EQ(expected.bodies(), actual.bodies());
    for (int i = 0; i < expected.bodies(); ++i) {
        const char* name = expected.body(i).m_collisionObjectData.m_name;
        const bool two_radii = name && std::find(one_radius.begin(), one_radius.end(), name) != one_radius.end();
        expect_same_shape_record(expected.shape(i), actual.shape(i), name ? name : std::to_string(i), two_radii);
        EXPECT_EQ(expected.body(i).m_inverseMass, actual.body(i).m_inverseMass) << i;
    }
}

// The shapes the importer rebuilt: kind, margin, scaling, a convex shape's
// dimensions and a scaled mesh's mesh; and the bodies' inertia.
void expect_same_imported_shapes(ImportedDefaultWorld& expected, ImportedDefaultWorld& actual) {
    ASSERT_EQ(expected.importer().getNumRigidBodies(), actual.importer().getNumRigidBodies());
    for (int i = 0; i < expected.importer().getNumRigidBodies(); ++i) {
        const std::string name = expected.name(i);
        EXPECT_EQ(name, actual.name(i));
        const btCollisionShape& a = *expected.body(i).getCollisionShape();
        const btCollisionShape& b = *actual.body(i).getCollisionShape();
        ASSERT_EQ(a.getShapeType(), b.getShapeType()) << name;
        EXPECT_EQ(a.getMargin(), b.getMargin()) << name;
        expect_same_vector(a.getLocalScaling(), b.getLocalScaling(), name + " scaling");
        expect_same_vector(expected.body(i).getLocalInertia(), actual.body(i).getLocalInertia(), name + " inertia");
        EXPECT_EQ(expected.body(i).getInvMass(), actual.body(i).getInvMass()) << name;
        if (a.isConvex())
            expect_same_vector(static_cast<const btConvexInternalShape&>(a).getImplicitShapeDimensions(),
                               static_cast<const btConvexInternalShape&>(b).getImplicitShapeDimensions(),
                               name + " dimensions");
        if (a.getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE) {
            const auto* p = static_cast<const btScaledBvhTriangleMeshShape&>(a).getChildShape();
            const auto* q = static_cast<const btScaledBvhTriangleMeshShape&>(b).getChildShape();
            EXPECT_EQ(p->getMargin(), q->getMargin()) << name;
            expect_same_vector(p->getLocalScaling(), q->getLocalScaling(), name + " mesh scaling");
        }
    }
}

void expect_same_steps(ImportedDefaultWorld& expected, ImportedDefaultWorld& actual) {
    expected.step(2.0);
    actual.step(2.0);
    for (int i = 0; i < expected.importer().getNumRigidBodies(); ++i) {
        const btVector3 moved = expected.body(i).getWorldTransform().getOrigin();
        EXPECT_LE((moved - actual.body(i).getWorldTransform().getOrigin()).length(), 1e-6) << expected.name(i);
    }
}

// The whole comparison of a world Bullet serialized and its round trip.
void expect_same_world(const std::vector<char>& data, const Scene& scene,
                       const std::vector<std::string>& one_radius = {}) {
    const std::vector<char> written = written_data(scene);
    expect_same_shape_records(data, written, one_radius);
    ImportedDefaultWorld expected(data);
    ImportedDefaultWorld actual(written);
    ASSERT_TRUE(expected.loaded());
    ASSERT_TRUE(actual.loaded());
    expect_same_imported_shapes(expected, actual);
    expect_same_steps(expected, actual);
}

template <typename Shape>
std::unique_ptr<btCollisionShape> with(std::unique_ptr<Shape> shape, btScalar margin, const btVector3& scaling) {
    shape->setMargin(margin);
    shape->setLocalScaling(scaling);
    return shape;
}

// Shapes of their own margin and scaling, set through Bullet's setters, which
// fold both into boxes' and cylinders' dimensions, on a scaled ground plane.
// A cylinder's and a capsule's scaling is even across its axis.
TEST(ShapeRoundTrip, KeepsTheMarginsAndScalingOfImplicitShapesBitForBit) {
    SerializedWorld source;
    source.world().setGravity(btVector3(0, -9.81f, 0));
    auto plane = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f);
    plane->setLocalScaling(btVector3(2, 1, 3));
    source.add_body("ground", std::move(plane), 0.0f, btVector3(0, 0, 0));
    source.add_body("box", with(std::make_unique<btBoxShape>(btVector3(0.5f, 0.3f, 0.7f)), 0.07f, {1.5f, 0.5f, 2}),
                    1.0f, btVector3(0, 1, 0));
    // Bullet's constructor lowers a small box's margin to a tenth of its size.
    source.add_body("pebble", std::make_unique<btBoxShape>(btVector3(0.1f, 0.13f, 0.3f)), 0.2f,
                    btVector3(1.5f, 1, 0));
    source.add_body("tile", with(std::make_unique<btBox2dShape>(btVector3(0.6f, 0.4f, 0)), 0.01f, {1, 1, 1}), 0.0f,
                    btVector3(-1.5f, 3, 0));
    source.add_body("drum", with(std::make_unique<btCylinderShape>(btVector3(0.3f, 0.6f, 0.3f)), 0.05f, {2, 0.5f, 2}),
                    1.0f, btVector3(3, 1, 0));
    source.add_body("log", with(std::make_unique<btCylinderShapeX>(btVector3(0.9f, 0.2f, 0.2f)), 0.02f, {1, 1.25f, 1.25f}),
                    1.0f, btVector3(-3, 1, 0));
    source.add_body("post", std::make_unique<btCylinderShapeZ>(btVector3(0.15f, 0.15f, 0.8f)), 1.0f,
                    btVector3(0, 1, 3));
    source.add_body("ball", with(std::make_unique<btSphereShape>(0.4f), 0.1f, {1.5f, 1.5f, 1.5f}), 1.0f,
                    btVector3(0, 1, -3));
    source.add_body("pill", with(std::make_unique<btCapsuleShape>(0.25f, 0.8f), 0.0f, {1.2f, 2, 1.2f}), 1.0f,
                    btVector3(3, 1, 3));
    source.add_body("pill_z", with(std::make_unique<btCapsuleShapeZ>(0.2f, 0.5f), 0.0f, {3, 3, 0.5f}), 1.0f,
                    btVector3(-3, 1, 3));
    source.add_body("cone", with(std::make_unique<btConeShapeX>(0.4f, 1.1f), 0.06f, {1, 2, 0.5f}), 1.0f,
                    btVector3(3, 1, -3));
    const btVector3 centers[] = {btVector3(0, 0.3f, 0), btVector3(0.1f, -0.3f, 0)};
    const btScalar radii[] = {0.2f, 0.3f};
    source.add_body("beads", with(std::make_unique<btMultiSphereShape>(centers, radii, 2), 0.05f, {1, 1.5f, 1}),
                    1.0f, btVector3(-3, 1, -3));
    const std::vector<char> data = source.serialized();
    ReadingReport report;
    const Scene scene = read_as_physics_02(data, report);
    EXPECT_TRUE(report.left_out.empty());

    const Shape& box = scene.bodies.at("box").shape;
    EXPECT_TRUE(box.has_margin);
    EXPECT_EQ(box.margin, 0.07f);
    EXPECT_TRUE(box.has_scaling);
    EXPECT_EQ(box.scaling.z, 2.0);
    // The extents are the box's size, the scaling folded in.
    EXPECT_NEAR(std::get<BoxParameters>(box.parameters).extents.z, 2.8, 1e-6);
    // A pebble's lowered margin is what the constructor gives it: no key.
    EXPECT_FALSE(scene.bodies.at("pebble").shape.has_margin);
    // A sphere's radius is unscaled beside its scaling; its margin, apart from its radius, is its own.
    const Shape& ball = scene.bodies.at("ball").shape;
    EXPECT_EQ(std::get<SphereParameters>(ball.parameters).radius, 0.4f);
    EXPECT_EQ(ball.margin, 0.1f);
    // Bullet's capsule takes no margin of its own: its margin is its radius.
    EXPECT_FALSE(scene.bodies.at("pill").shape.has_margin);
    EXPECT_EQ(std::get<CapsuleParameters>(scene.bodies.at("pill").shape.parameters).radius, 0.25f * 1.2f);
    EXPECT_TRUE(scene.bodies.at("ground").shape.has_scaling);
    EXPECT_EQ(std::get<ConeParameters>(scene.bodies.at("cone").shape.parameters).radius, 0.4f);
    expect_same_world(data, scene);
}

// A capsule record whose margin is not its radius, as Bullet before 2.83
// wrote them, keeps that margin, which Bullet's importer gives the capsule.
TEST(ShapeRoundTrip, KeepsACapsulesMarginApartFromItsRadius) {
    class OldCapsule : public btCapsuleShape {
    public:
        OldCapsule() : btCapsuleShape(0.3f, 1.0f) { m_collisionMargin = 0.04f; }
    };
    SerializedWorld source;
    source.add_body("ground", std::make_unique<btBoxShape>(btVector3(10, 0.5f, 10)), 0.0f, btVector3(0, -0.5f, 0));
    source.add_body("capsule", std::make_unique<OldCapsule>(), 1.0f, btVector3(0, 1, 0));
    const std::vector<char> data = source.serialized();
    ReadingReport report;
    const Scene scene = read_as_physics_02(data, report);
    EXPECT_EQ(scene.bodies.at("capsule").shape.margin, 0.04f);
    expect_same_world(data, scene);
}

// Boxes and cylinders of sizes, margins and scalings drawn at random, made
// through Bullet's constructors and setters in either order: their records
// come back bit for bit, through the constructor where it makes them and
// as they are elsewhere.
TEST(ShapeRoundTrip, RandomBoxesAndCylindersKeepTheirRecordsBitForBit) {
    std::mt19937 generator(20270103);
    std::uniform_real_distribution<float> size(0.01f, 5.0f);
    std::uniform_real_distribution<float> margin(0.0f, 0.2f);
    std::uniform_real_distribution<float> factor(0.1f, 4.0f);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> step(0, 3);
    SerializedWorld source;
    for (int i = 0; i < 300; ++i) {
        btVector3 half(size(generator), size(generator), size(generator));
        btVector3 scaling(factor(generator), factor(generator), factor(generator));
        const int shape_kind = kind(generator);
        std::unique_ptr<btConvexInternalShape> shape;
        if (shape_kind == 3) {
            shape = std::make_unique<btBoxShape>(half);
        } else {
            // A cylinder's radii are one, as the document holds them.
            const int up = shape_kind;
            const int radial = up == 0 ? 1 : 0;
            half[3 - up - radial] = half[radial];
            scaling[3 - up - radial] = scaling[radial];
            if (up == 0)
                shape = std::make_unique<btCylinderShapeX>(half);
            else if (up == 1)
                shape = std::make_unique<btCylinderShape>(half);
            else
                shape = std::make_unique<btCylinderShapeZ>(half);
        }
        const int order = step(generator);
        if (order == 1) shape->setMargin(margin(generator));
        if (order >= 2) shape->setLocalScaling(scaling);
        if (order == 3) shape->setMargin(margin(generator));
        source.add_body("shape" + std::to_string(i), std::move(shape), 0.0f, btVector3(3.0f * i, 0, 0));
    }
    const std::vector<char> data = source.serialized();
    ReadingReport report;
    const Scene scene = read_as_physics_02(data, report);
    int through_constructor = 0;
    for (const auto& [name, body] : scene.bodies) through_constructor += body.shape.has_margin ? 0 : 1;
    // Both ways are taken.
    EXPECT_GT(through_constructor, 30);
    EXPECT_LT(through_constructor, 270);
    expect_same_shape_records(data, written_data(scene));
}

// Documents' boxes and cylinders of sizes and margins drawn at random, whose
// dimensions the writer narrows from doubles rather than Bullet's 32-bit
// steps: read back and written again, they give the same data.
TEST(ShapeRoundTrip, RandomDocumentBoxesAndCylindersWriteTheSameDataAgain) {
    std::mt19937 generator(3);
    std::uniform_real_distribution<double> size(0.001, 3.0);
    std::uniform_real_distribution<double> margin(0.0, 0.1);
    Scene scene;
    scene.schema = DocumentSchema::physics_02;
    for (int i = 0; i < 300; ++i) {
        Body body;
        body.transform.translation = {3.0 * i, 0.0, 0.0};
        if (i % 2 == 0) {
            body.shape.parameters = BoxParameters{{size(generator), size(generator), size(generator)}};
        } else {
            CylinderParameters cylinder;
            cylinder.axis = static_cast<Axis>(i % 3);
            cylinder.radius = size(generator);
            cylinder.length = size(generator);
            body.shape.parameters = cylinder;
        }
        body.shape.has_margin = true;
        body.shape.margin = margin(generator);
        insert_body(scene, "shape" + std::to_string(i), std::move(body));
    }
    const std::vector<char> data = written_data(scene);
    ReadingReport report;
    EXPECT_EQ(written_data(read_as_physics_02(data, report)), data);
}

std::vector<char> bullet_version_file(const std::string& version, const std::string& scene) {
    std::ifstream file(std::string(MORVEX_SOURCE_DIR) + "/tests/fixtures/bullet-versions/corpus/" + version +
                           "/float-64/" + scene + ".bullet",
                       std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Files Bullet 2.82 to 3.25 wrote, of every kind physics-01 has, scaled
// shapes and compounds: their shape records come back bit for bit but the z
// cylinder's second radius, which its scaling of 2 along y and 1 along x
// makes twice its first.
TEST(ShapeRoundTrip, KeepsTheShapeRecordsOfBulletVersionsFiles) {
    for (const char* version : {"2.82", "2.89", "3.09", "3.25"}) {
        for (const char* name : {"supported", "scaled", "compound1"}) {
            SCOPED_TRACE(std::string(version) + "/" + name);
            const std::vector<char> data = bullet_version_file(version, name);
            ASSERT_FALSE(data.empty());
            ReadingReport report;
            expect_same_world(data, read_as_physics_02(data, report), {"cylinder_scaled"});
        }
    }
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

// Two grounds instancing one BVH mesh, scaled differently, one of them over
// a mesh scaled itself, and boxes falling onto them.
TEST(ShapeRoundTrip, KeepsScaledBvhMeshesOverTheirMesh) {
    SquareMesh square;
    SquareMesh scaled_square;
    scaled_square.mesh.setScaling(btVector3(0.5f, 1, 0.75f));
    btBvhTriangleMeshShape mesh(&square.mesh, true);
    btBvhTriangleMeshShape scaled_mesh(&scaled_square.mesh, true);
    scaled_mesh.setMargin(0.02f);
    SerializedWorld source;
    source.add_body("ground", std::make_unique<btScaledBvhTriangleMeshShape>(&mesh, btVector3(2, 1, 0.5f)), 0.0f,
                    btVector3(0, 0, 0));
    source.add_body("shelf", std::make_unique<btScaledBvhTriangleMeshShape>(&scaled_mesh, btVector3(1, 1, 3)), 0.0f,
                    btVector3(30, 0, 0));
    source.add_body("crate", std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)), 1.0f, btVector3(8, 1, 0));
    source.add_body("case", std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)), 1.0f, btVector3(31, 1, 6));
    const std::vector<char> data = source.serialized();
    ReadingReport report;
    const Scene scene = read_as_physics_02(data, report);
    EXPECT_TRUE(report.left_out.empty());
    const Shape& shelf = scene.bodies.at("shelf").shape;
    const auto& shelf_mesh = std::get<MeshParameters>(shelf.parameters);
    EXPECT_EQ(shelf_mesh.form, MeshForm::scaled_bvh);
    EXPECT_EQ(shelf.scaling.z, 3.0);
    EXPECT_EQ(shelf_mesh.mesh_scaling.z, 0.75f);
    EXPECT_EQ(shelf.margin, 0.02f);
    // The vertices are the mesh's own, unscaled.
    EXPECT_EQ(shelf_mesh.vertices[1].x, 5.0);
    expect_same_world(data, scene);
    // Bullet's importer applies the instance's scaling and drops the mesh's
    // own, which the record keeps.
    ImportedDefaultWorld actual(written_data(scene));
    const auto& instance = static_cast<const btScaledBvhTriangleMeshShape&>(*actual.body(1).getCollisionShape());
    EXPECT_EQ(instance.getLocalScaling().z(), 3.0f);
    EXPECT_EQ(instance.getChildShape()->getLocalScaling().z(), 1.0f);
    // The box beyond the unscaled square's edge lies on the instance scaled up.
    actual.step(2.0);
    EXPECT_NEAR(actual.body(2).getWorldTransform().getOrigin().y(), 0.5, 0.05);
    EXPECT_NEAR(actual.body(3).getWorldTransform().getOrigin().y(), 0.5, 0.05);
}

// Bullet's importer in Debian is built without GImpact and leaves such
// bodies out, of the source as of the round trip: the records show them.
TEST(ShapeRoundTrip, KeepsGImpactMeshesOfMovingBodiesInTheirRecords) {
    SquareMesh square;
    SquareMesh scaled_square;
    scaled_square.mesh.setScaling(btVector3(1, 1, 0.5f));
    SerializedWorld source;
    source.add_body("ground", std::make_unique<btBoxShape>(btVector3(10, 0.5f, 10)), 0.0f, btVector3(0, -0.5f, 0));
    auto plate = std::make_unique<btGImpactMeshShape>(&square.mesh);
    plate->setMargin(0.03f);
    plate->setLocalScaling(btVector3(0.2f, 1, 0.1f));
    plate->updateBound();
    source.add_body("plate", std::move(plate), 2.0f, btVector3(0, 2, 0));
    auto sheet = std::make_unique<btGImpactMeshShape>(&scaled_square.mesh);
    sheet->updateBound();
    source.add_body("sheet", std::move(sheet), 0.0f, btVector3(0, 4, 0));
    const std::vector<char> data = source.serialized();
    ReadingReport report;
    const Scene scene = read_as_physics_02(data, report);
    EXPECT_TRUE(report.left_out.empty());
    const Shape& plate_shape = scene.bodies.at("plate").shape;
    const auto& plate_mesh = std::get<MeshParameters>(plate_shape.parameters);
    EXPECT_EQ(plate_mesh.form, MeshForm::gimpact);
    EXPECT_EQ(plate_shape.margin, 0.03f);
    EXPECT_EQ(plate_shape.scaling.x, 0.2f);
    // Bullet gave the plate its mesh's own inertia, from its scaled bounds.
    EXPECT_FALSE(scene.bodies.at("plate").motion.has_local_inertia);
    EXPECT_EQ(scene.bodies.at("plate").mass, 2.0);
    EXPECT_FALSE(scene.bodies.at("sheet").shape.has_margin);
    EXPECT_EQ(std::get<MeshParameters>(scene.bodies.at("sheet").shape.parameters).mesh_scaling.z, 0.5f);

    const std::vector<char> written = written_data(scene);
    expect_same_shape_records(data, written);
    const ParsedFile file(written);
    ASSERT_EQ(file.bodies(), 3);
    EXPECT_EQ(file.shape(1).m_shapeType, GIMPACT_SHAPE_PROXYTYPE);
    EXPECT_EQ(file.body(1).m_inverseMass, 0.5f);
    ImportedDefaultWorld expected(data);
    ImportedDefaultWorld actual(written);
    EXPECT_EQ(expected.importer().getNumRigidBodies(), 1);
    expect_same_imported_shapes(expected, actual);
}

// What reading Bullet's data of one body of the shape says.
std::string reading_error(std::unique_ptr<btCollisionShape> shape, DocumentSchema schema) {
    SerializedWorld source;
    source.add_body("odd", std::move(shape), 0.0f, btVector3(0, 0, 0));
    const std::vector<char> data = source.serialized();
    ReadingOptions options;
    options.schema = schema;
    Scene scene;
    ReadingReport report;
    std::string error;
    EXPECT_FALSE(read_bullet(reinterpret_cast<const unsigned char*>(data.data()), data.size(), options, scene, report,
                             error));
    return error;
}

// A GImpact record of another sub type than a mesh's, which btGImpactMeshShape
// never writes; and physics-01, which holds neither kind of mesh.
TEST(ShapeRoundTrip, RefusesWhatTheDocumentHasNoFormFor) {
    class OtherGImpact : public btGImpactMeshShape {
    public:
        using btGImpactMeshShape::btGImpactMeshShape;
        eGIMPACT_SHAPE_TYPE getGImpactShapeType() const override { return CONST_GIMPACT_COMPOUND_SHAPE; }
    };
    SquareMesh square;
    btBvhTriangleMeshShape mesh(&square.mesh, true);
    EXPECT_EQ(reading_error(std::make_unique<OtherGImpact>(&square.mesh), DocumentSchema::physics_02),
              "Unknown GImpact sub type 0 for shape odd (#0)");
    EXPECT_EQ(reading_error(std::make_unique<btGImpactMeshShape>(&square.mesh), DocumentSchema::physics_01),
              "Unknown type 0x19 for shape odd (#0)");
    EXPECT_EQ(reading_error(std::make_unique<btScaledBvhTriangleMeshShape>(&mesh, btVector3(1, 2, 1)),
                            DocumentSchema::physics_01),
              "Unknown type 0x16 for shape odd (#0)");
}

}  // namespace
}  // namespace morvex

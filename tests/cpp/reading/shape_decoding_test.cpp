// Shape records built in memory, as the loader would present them, with the
// pointers that count as the loader's blocks listed explicitly.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bullet_reading/shape_decoding.h"
#include "loader_test_blocks.h"

namespace morvex {
namespace {

// Runs decode_shape on shape records built by hand or written by Bullet's serializer, and compares
// the resulting shape or error message. The fixture keeps the block table, the decoding context,
// the last shape and the last error; a test lists the arrays and child records that pointers lead
// to, then decodes the outermost record, which is passed directly and need not be listed itself.
// The mesh fixture adds a step that turns vectors of vertices and indices into part records
// pointing into those vectors, so they must outlive the decode and keep their size. Size, type and
// ownership errors are provoked by changing the table or the records after that.
void set_vector(btVector3FloatData& data, float x, float y, float z) {
    data.m_floats[0] = x;
    data.m_floats[1] = y;
    data.m_floats[2] = z;
    data.m_floats[3] = 0.0f;
}

// The dimensions go in as Bullet stores them, so a caller gives them with the margin already taken
// off where the shape type does so, and with the scaling applied where Bullet folds it in.
btConvexInternalShapeData convex_record(int type, Vec3 dimensions, float margin, float scaling = 1.0f) {
    btConvexInternalShapeData record{};
    record.m_collisionShapeData.m_shapeType = type;
    set_vector(record.m_implicitShapeDimensions, dimensions.x, dimensions.y, dimensions.z);
    set_vector(record.m_localScaling, scaling, scaling, scaling);
    record.m_collisionMargin = margin;
    return record;
}

// Serves cylinders too: Bullet's capsule and cylinder records both hold the convex part followed
// by the up axis.
btCapsuleShapeData axial_record(int type, int up_axis, Vec3 dimensions, float margin, float scaling = 1.0f) {
    btCapsuleShapeData record{};
    record.m_convexInternalShapeData = convex_record(type, dimensions, margin, scaling);
    record.m_upAxis = up_axis;
    return record;
}

btTransformFloatData serialized(const btTransform& transform) {
    btTransformFloatData data;
    transform.serializeFloat(data);
    return data;
}

struct ShapeDecoding : ::testing::Test {
    LoaderBlocks blocks;
    // The context refers to the table above, so blocks listed or replaced later are seen by the
    // next decode. The 3 and the name come back in messages as "crate (#3)".
    DecodeContext context{blocks, 3, "crate"};
    Shape shape;
    std::string error;

    // Each shape record begins with its btCollisionShapeData head, which carries the type, so a
    // pointer to the whole record can be passed as one to the head.
    bool decode(const void* record) {
        return decode_shape(context, static_cast<const btCollisionShapeData*>(record), shape, error);
    }
    void expect_failure(const void* record, const std::string& message) {
        EXPECT_FALSE(decode(record));
        EXPECT_EQ(error, message);
    }
};

// EXPECT_FLOAT_EQ allows a few units in the last place, which suits sums such as 0.46 + 0.04 but
// is too strict for values that should be zero after a rotation.
void expect_vec3(const Vec3& actual, const Vec3& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

void expect_identity(const Transform& transform) {
    const Transform identity;
    expect_vec3(transform.translation, identity.translation);
    for (int row = 0; row < 3; ++row) expect_vec3(transform.basis[row], identity.basis[row]);
}

// An extent is twice the sum of stored half size and margin: 2 * (0.46 + 0.04) = 1. In the last
// case the stored 0.96 already includes the scaling of 2, so the result is 2 * (0.96 + 0.04) = 2;
// applying the scaling again would give 4. The flat box type decodes as an ordinary box.
TEST_F(ShapeDecoding, BoxesAddTheMarginAndKeepTheScalingBulletFoldedIn) {
    struct Case {
        int type;
        Vec3 dimensions;
        float margin;
        float scaling;
        Vec3 extents;
    };
    const Case cases[] = {
        {BOX_SHAPE_PROXYTYPE, {0.46f, 0.96f, 1.46f}, 0.04f, 1.0f, {1.0f, 2.0f, 3.0f}},
        {BOX_2D_SHAPE_PROXYTYPE, {0.46f, 0.96f, 1.46f}, 0.04f, 1.0f, {1.0f, 2.0f, 3.0f}},
        {BOX_SHAPE_PROXYTYPE, {0.96f, 1.96f, 2.96f}, 0.04f, 2.0f, {2.0f, 4.0f, 6.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto record = convex_record(c.type, c.dimensions, c.margin, c.scaling);
        ASSERT_TRUE(decode(&record)) << error;
        ASSERT_EQ(shape_type(shape), ShapeType::box);
        expect_vec3(std::get<BoxParameters>(shape.parameters).extents, c.extents);
        expect_identity(shape.transform);
    }
}

// Unlike a box, a sphere record stores the unscaled radius: 0.75 * 2 = 1.5. Adding the margin
// would give 1.58.
TEST_F(ShapeDecoding, SphereRadiusIsScaledAndLeavesTheMarginOut) {
    const auto record = convex_record(SPHERE_SHAPE_PROXYTYPE, {0.75f, 0.0f, 0.0f}, 0.04f, 2.0f);
    ASSERT_TRUE(decode(&record)) << error;
    ASSERT_EQ(shape_type(shape), ShapeType::sphere);
    EXPECT_EQ(std::get<SphereParameters>(shape.parameters).radius, 1.5f);
}

// The length is twice the dimension along the up axis. The radius comes from one particular cross
// axis, which the unequal dimensions reveal: z for the capsule along x (0.7), y for the capsule
// along z (0.9), but x for the cylinder along z. Cylinders add the margin, so 0.3 gives 0.34 and
// 1.5 gives 3.08; capsules do not. In the last case the dimensions already contain the scaling of
// 3, so the length is 2 * 3 = 6.
TEST_F(ShapeDecoding, CapsulesAndCylindersTakeRadiusAndLengthFromTheirAxis) {
    struct Case {
        int type;
        int up_axis;
        Vec3 dimensions;
        float scaling;
        Axis axis;
        float radius;
        float length;
    };
    const Case cases[] = {
        {CAPSULE_SHAPE_PROXYTYPE, 1, {0.5f, 1.0f, 0.5f}, 1.0f, Axis::y, 0.5f, 2.0f},
        {CYLINDER_SHAPE_PROXYTYPE, 1, {0.5f, 1.0f, 0.5f}, 1.0f, Axis::y, 0.54f, 2.08f},
        {CAPSULE_SHAPE_PROXYTYPE, 0, {1.0f, 0.5f, 0.7f}, 1.0f, Axis::x, 0.7f, 2.0f},
        {CAPSULE_SHAPE_PROXYTYPE, 2, {0.3f, 0.9f, 1.5f}, 1.0f, Axis::z, 0.9f, 3.0f},
        {CYLINDER_SHAPE_PROXYTYPE, 2, {0.3f, 0.9f, 1.5f}, 1.0f, Axis::z, 0.34f, 3.08f},
        {CAPSULE_SHAPE_PROXYTYPE, 1, {1.5f, 3.0f, 1.5f}, 3.0f, Axis::y, 1.5f, 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " axis " << c.up_axis);
        const auto record = axial_record(c.type, c.up_axis, c.dimensions, 0.04f, c.scaling);
        ASSERT_TRUE(decode(&record)) << error;
        // The cast gives both branches the common base type; without it the conditional would have
        // two unrelated types and not compile.
        const auto& axial = c.type == CAPSULE_SHAPE_PROXYTYPE
                                ? static_cast<const AxialParameters&>(std::get<CapsuleParameters>(shape.parameters))
                                : std::get<CylinderParameters>(shape.parameters);
        EXPECT_EQ(axial.axis, c.axis);
        EXPECT_FLOAT_EQ(axial.radius, c.radius);
        EXPECT_FLOAT_EQ(axial.length, c.length);
    }
}

// Records that Bullet's serializer writes for shapes scaled differently across
// their axis: the radius is getRadius, the length twice the half height that
// the shape's bounding box shows.
TEST_F(ShapeDecoding, ScaledAxialShapesKeepTheSizesBulletCollidesWith) {
    // Over the three vectors each axis meets each of the factors 1, 2 and 3 once, so taking the
    // radius from the wrong cross axis gives a wrong size.
    const btVector3 scalings[] = {{1, 2, 3}, {3, 1, 2}, {2, 3, 1}};
    for (const btVector3& scaling : scalings) {
        btCapsuleShapeX capsule_x(0.5f, 2.0f);
        btCapsuleShape capsule_y(0.5f, 2.0f);
        btCapsuleShapeZ capsule_z(0.5f, 2.0f);
        btCylinderShapeX cylinder_x(btVector3(1.0f, 0.5f, 0.5f));
        btCylinderShape cylinder_y(btVector3(0.5f, 1.0f, 0.5f));
        btCylinderShapeZ cylinder_z(btVector3(0.5f, 0.5f, 1.0f));
        btCapsuleShape* capsules[] = {&capsule_x, &capsule_y, &capsule_z};
        btCylinderShape* cylinders[] = {&cylinder_x, &cylinder_y, &cylinder_z};
        // The base class offers neither getUpAxis nor getRadius, so both are copied while the
        // concrete type is still known.
        struct Case {
            btConvexInternalShape* shape;
            bool capsule;
            int up;
            float radius;
        };
        std::vector<Case> cases;
        for (btCapsuleShape* shape : capsules) {
            // Scaling comes before getRadius, because it changes the radius that Bullet reports.
            shape->setLocalScaling(scaling);
            cases.push_back({shape, true, shape->getUpAxis(), shape->getRadius()});
        }
        for (btCylinderShape* shape : cylinders) {
            shape->setLocalScaling(scaling);
            cases.push_back({shape, false, shape->getUpAxis(), shape->getRadius()});
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << (c.capsule ? "capsule" : "cylinder") << " up " << c.up << " scaling "
                                              << scaling.x() << " " << scaling.y() << " " << scaling.z());
            btVector3 low, high;
            c.shape->getAabb(btTransform::getIdentity(), low, high);
            // A capsule's box also spans its round caps, so the radius comes off. For the y
            // capsule scaled by (1, 2, 3) the box reaches 2.5, less 0.5 is 2, and the length is 4.
            // A cylinder's box ends at its flat faces.
            const float half_height = (high[c.up] - low[c.up]) * 0.5f - (c.capsule ? c.radius : 0.0f);
            alignas(16) unsigned char record[256] = {};
            // Checked before serialize, which writes that many bytes into the buffer without
            // knowing its size.
            ASSERT_LE(c.shape->calculateSerializeBufferSize(), static_cast<int>(sizeof record));
            btDefaultSerializer serializer;
            c.shape->serialize(record, &serializer);
            ASSERT_TRUE(decode(record)) << error;
            const auto& axial = c.capsule
                                    ? static_cast<const AxialParameters&>(std::get<CapsuleParameters>(shape.parameters))
                                    : std::get<CylinderParameters>(shape.parameters);
            // The cast relies on Axis numbering x, y and z as 0, 1 and 2, as Bullet does with its
            // up axis.
            EXPECT_EQ(axial.axis, static_cast<Axis>(c.up));
            EXPECT_FLOAT_EQ(axial.radius, c.radius);
            EXPECT_FLOAT_EQ(axial.length, 2.0f * half_height);
        }
    }
}

// The example of a y capsule of radius 0.5 and height 2 scaled by (1, 2, 3).
TEST_F(ShapeDecoding, ScaledYCapsuleHasBulletsRadius) {
    btCapsuleShape capsule(0.5f, 2.0f);
    // The radius follows the x factor 1 and stays 0.5; the z factor would make it 1.5. The height
    // of 2, which leaves out the caps, doubles to 4.
    capsule.setLocalScaling(btVector3(1, 2, 3));
    btCapsuleShapeData record{};
    btDefaultSerializer serializer;
    capsule.serialize(&record, &serializer);
    ASSERT_TRUE(decode(&record)) << error;
    const auto& parameters = std::get<CapsuleParameters>(shape.parameters);
    EXPECT_FLOAT_EQ(parameters.radius, 0.5f);
    EXPECT_FLOAT_EQ(parameters.length, 4.0f);
}

// Axes other than 0, 1 and 2 fail, and cylinders share the capsule's message. An unread type is
// printed as unsigned hexadecimal, so 28 shows as 0x1c and -1 as 0xffffffff.
TEST_F(ShapeDecoding, UnknownAxesAndTypesFail) {
    struct Case {
        int type;
        int up_axis;
        std::string message;
    };
    const Case cases[] = {
        {CAPSULE_SHAPE_PROXYTYPE, 3, "Unknown capsule shape axis for body crate (#3)"},
        {CAPSULE_SHAPE_PROXYTYPE, -1, "Unknown capsule shape axis for body crate (#3)"},
        {CYLINDER_SHAPE_PROXYTYPE, 3, "Unknown capsule shape axis for body crate (#3)"},
        {CYLINDER_SHAPE_PROXYTYPE, -1, "Unknown capsule shape axis for body crate (#3)"},
        {STATIC_PLANE_PROXYTYPE, 1, "Unknown type 0x1c for shape crate (#3)"},
        {CONE_SHAPE_PROXYTYPE, 1, "Unknown type 0xb for shape crate (#3)"},
        {-1, 1, "Unknown type 0xffffffff for shape crate (#3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto record = axial_record(c.type, c.up_axis, {1.0f, 1.0f, 1.0f}, 0.04f);
        expect_failure(&record, c.message);
    }
}

// Hull points are stored unscaled, so each coordinate is multiplied by its own factor: (1, 2, 3)
// by (2, 3, 4) gives (2, 6, 12). The margin is not added.
TEST_F(ShapeDecoding, HullPointsAreScaled) {
    btVector3FloatData points[2];
    set_vector(points[0], 1.0f, 2.0f, 3.0f);
    set_vector(points[1], -1.0f, 0.5f, 0.0f);
    btConvexHullShapeData record{};
    record.m_convexInternalShapeData = convex_record(CONVEX_HULL_SHAPE_PROXYTYPE, {1, 1, 1}, 0.04f);
    set_vector(record.m_convexInternalShapeData.m_localScaling, 2.0f, 3.0f, 4.0f);
    record.m_unscaledPointsFloatPtr = points;
    record.m_numUnscaledPoints = 2;
    add_records(blocks, points, "btVector3FloatData", 2);
    ASSERT_TRUE(decode(&record)) << error;
    const auto& hull = std::get<HullParameters>(shape.parameters).points;
    ASSERT_EQ(hull.size(), 2u);
    expect_vec3(hull[0], {2.0f, 6.0f, 12.0f});
    expect_vec3(hull[1], {-2.0f, 1.5f, 0.0f});
}

// A count of zero or less is an empty hull and succeeds without an array. A positive count needs a
// listed float or double array; a pointer without a block is treated like no pointer. With both
// arrays listed the points are still taken once, not twice.
TEST_F(ShapeDecoding, HullPointArrays) {
    btVector3FloatData points[1];
    set_vector(points[0], 1.0f, 1.0f, 1.0f);
    btVector3DoubleData double_points[1] = {};
    struct Case {
        const char* what;
        int count;
        bool float_points;
        bool float_block;
        bool double_points;
        bool double_block;
        std::size_t points;  // when it succeeds
        std::string message;
    };
    const Case cases[] = {
        {"no points", 0, false, false, false, false, 0, ""},
        {"negative count", -4, false, false, false, false, 0, ""},
        {"count without array", 1, false, false, false, false, 0, "No points in hull shape crate (#3)"},
        {"unresolved array", 1, true, false, false, false, 0, "No points in hull shape crate (#3)"},
        {"float array beside a double one", 1, true, true, true, true, 1, ""},
        {"double array", 1, false, false, true, true, 1, ""},
        {"unresolved double array", 1, false, false, true, false, 0, "No points in hull shape crate (#3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        btConvexHullShapeData record{};
        record.m_convexInternalShapeData = convex_record(CONVEX_HULL_SHAPE_PROXYTYPE, {1, 1, 1}, 0.04f);
        record.m_numUnscaledPoints = c.count;
        // Starts from an empty table, or the arrays listed by an earlier case would still resolve.
        blocks = LoaderBlocks();
        if (c.float_points) record.m_unscaledPointsFloatPtr = points;
        if (c.float_block) add_records(blocks, points, "btVector3FloatData");
        if (c.double_points) record.m_unscaledPointsDoublePtr = double_points;
        if (c.double_block) add_records(blocks, double_points, "btVector3DoubleData");
        // A case without a message is one that must succeed.
        if (c.message.empty()) {
            ASSERT_TRUE(decode(&record)) << error;
            EXPECT_EQ(std::get<HullParameters>(shape.parameters).points.size(), c.points);
        } else {
            expect_failure(&record, c.message);
        }
    }
}

// The compound leaves no trace of its own: the result is the child's sphere, with the child's
// transform as the shape's placement.
TEST_F(ShapeDecoding, CompoundOfOneChildBecomesTheChildsPlacement) {
    const auto sphere = convex_record(SPHERE_SHAPE_PROXYTYPE, {0.5f, 0, 0}, 0.04f);
    btCompoundShapeChildData child{};
    child.m_transform = serialized(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0)));
    // Bullet's field is a pointer to non-const, though the sphere is just read here.
    child.m_childShape = const_cast<btCollisionShapeData*>(&sphere.m_collisionShapeData);
    btCompoundShapeData compound{};
    compound.m_collisionShapeData.m_shapeType = COMPOUND_SHAPE_PROXYTYPE;
    compound.m_childShapePtr = &child;
    compound.m_numChildShapes = 1;
    // The child array and the child's shape are each reached through a pointer, so each needs its
    // own block.
    add_records(blocks, &child, "btCompoundShapeChildData");
    add_records(blocks, &sphere, "btConvexInternalShapeData");
    ASSERT_TRUE(decode(&compound)) << error;
    EXPECT_EQ(std::get<SphereParameters>(shape.parameters).radius, 0.5f);
    expect_vec3(shape.transform.translation, {0.0f, 1.0f, 0.0f});
    for (int row = 0; row < 3; ++row) expect_vec3(shape.transform.basis[row], Transform().basis[row]);
}

// The inner step (0, 2, 0) is turned by the outer quarter turn to (-2, 0, 0) and then moved by (1,
// 0, 0), which gives (-1, 0, 0). The opposite order would give (1, 2, 0).
TEST_F(ShapeDecoding, NestedCompoundsMultiplyFromTheOutside) {
    const auto box = convex_record(BOX_SHAPE_PROXYTYPE, {0.46f, 0.46f, 0.46f}, 0.04f);
    btCompoundShapeChildData children[2] = {};
    btCompoundShapeData compounds[2] = {};
    // Outer: a quarter turn about z and one step along x; inner: two steps along y.
    children[0].m_transform =
        serialized(btTransform(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(1, 0, 0)));
    children[0].m_childShape = &compounds[1].m_collisionShapeData;
    children[1].m_transform = serialized(btTransform(btQuaternion::getIdentity(), btVector3(0, 2, 0)));
    children[1].m_childShape = const_cast<btCollisionShapeData*>(&box.m_collisionShapeData);
    for (int i = 0; i < 2; ++i) {
        compounds[i].m_collisionShapeData.m_shapeType = COMPOUND_SHAPE_PROXYTYPE;
        compounds[i].m_childShapePtr = &children[i];
        compounds[i].m_numChildShapes = 1;
    }
    add_records(blocks, children, "btCompoundShapeChildData", 2);
    // Blocks are looked up by their first address. The inner compound points at the second
    // element, inside the block above, so that element is listed again as a block of its own.
    add_records(blocks, &children[1], "btCompoundShapeChildData");
    add_records(blocks, &compounds[1], "btCompoundShapeData");
    add_records(blocks, &box, "btConvexInternalShapeData");
    ASSERT_TRUE(decode(&compounds[0])) << error;
    ASSERT_EQ(shape_type(shape), ShapeType::box);
    // The turned coordinates miss zero by a rounding error, which an absolute tolerance accepts.
    EXPECT_NEAR(shape.transform.translation.x, -1.0f, 1e-6f);
    EXPECT_NEAR(shape.transform.translation.y, 0.0f, 1e-6f);
    EXPECT_NEAR(shape.transform.translation.z, 0.0f, 1e-6f);
    // The local x axis points along the parent's y.
    EXPECT_NEAR(shape.transform.basis[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(shape.transform.basis[0].y, 1.0f, 1e-6f);
    EXPECT_NEAR(shape.transform.basis[1].x, -1.0f, 1e-6f);
    EXPECT_NEAR(shape.transform.basis[2].z, 1.0f, 1e-6f);
}

// Exactly one child is accepted, and the message repeats the count found. The other cases break
// one link each: the child array or the child's shape is null, or set without a block. These four
// share one message.
TEST_F(ShapeDecoding, CompoundsThatCannotBeUnwrappedFail) {
    const auto sphere = convex_record(SPHERE_SHAPE_PROXYTYPE, {0.5f, 0, 0}, 0.04f);
    struct Case {
        const char* what;
        int children;
        bool child_array;
        bool child_array_block;
        bool child_shape;
        bool child_shape_block;
        std::string message;
    };
    const std::string no_child = "Body crate (#3) compound shape has no child shape";
    const Case cases[] = {
        {"no children", 0, true, true, true, true,
         "Body crate (#3) compound shape with 0 elements (!= 1) is not supported"},
        {"two children", 2, true, true, true, true,
         "Body crate (#3) compound shape with 2 elements (!= 1) is not supported"},
        {"no child array", 1, false, false, true, true, no_child},
        {"unresolved child array", 1, true, false, true, true, no_child},
        {"no child shape", 1, true, true, false, false, no_child},
        {"unresolved child shape", 1, true, true, true, false, no_child},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        btCompoundShapeChildData child{};
        if (c.child_shape) child.m_childShape = const_cast<btCollisionShapeData*>(&sphere.m_collisionShapeData);
        btCompoundShapeData compound{};
        compound.m_collisionShapeData.m_shapeType = COMPOUND_SHAPE_PROXYTYPE;
        compound.m_numChildShapes = c.children;
        if (c.child_array) compound.m_childShapePtr = &child;
        blocks = LoaderBlocks();
        if (c.child_array_block) add_records(blocks, &child, "btCompoundShapeChildData");
        if (c.child_shape_block) add_records(blocks, &sphere, "btConvexInternalShapeData");
        expect_failure(&compound, c.message);
    }
}

// Covers three loops: a compound that is its own child, two that contain each other, and one that
// loops below the outermost record. Every record is listed, so the failure comes from the loop and
// not from an unresolved pointer.
TEST_F(ShapeDecoding, CompoundsThatContainThemselvesFail) {
    btCompoundShapeChildData children[2] = {};
    btCompoundShapeData compounds[2] = {};
    for (int i = 0; i < 2; ++i) {
        compounds[i].m_collisionShapeData.m_shapeType = COMPOUND_SHAPE_PROXYTYPE;
        compounds[i].m_childShapePtr = &children[i];
        compounds[i].m_numChildShapes = 1;
        children[i].m_transform = serialized(btTransform::getIdentity());
        add_records(blocks, &children[i], "btCompoundShapeChildData");
        add_records(blocks, &compounds[i], "btCompoundShapeData");
    }
    const std::string message = "Body crate (#3) compound shape contains itself";
    children[0].m_childShape = &compounds[0].m_collisionShapeData;
    expect_failure(&compounds[0], message);
    children[0].m_childShape = &compounds[1].m_collisionShapeData;
    children[1].m_childShape = &compounds[0].m_collisionShapeData;
    expect_failure(&compounds[0], message);
    // The path is now 0, 1, 1 and so on without returning to compound 0. Comparing children with
    // just the outermost record would never end here.
    children[1].m_childShape = &compounds[1].m_collisionShapeData;
    expect_failure(&compounds[0], message);
}

// One mesh part with its own vertex and index storage.
struct MeshPart {
    // The index arrays differ in how they count: a triangle takes three entries of indices32 or
    // indices16, but a single entry of a triplet array.
    std::vector<btVector3FloatData> vertices;
    std::vector<btIntIndexData> indices32;
    std::vector<btShortIntIndexTripletData> indices3x16;
    std::vector<btShortIntIndexData> indices16;
    std::vector<btCharIndexTripletData> indices3x8;
};

// Vertex i is (i, i + 0.5, -1), so a decoded vertex tells its position in the part, and the
// constant z shows the scaling of that axis.
MeshPart part_with_vertices(int count) {
    MeshPart part;
    part.vertices.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        set_vector(part.vertices[static_cast<std::size_t>(i)], float(i), float(i) + 0.5f, -1.0f);
    return part;
}

struct MeshDecoding : ShapeDecoding {
    btTriangleMeshShapeData record{};
    std::vector<btMeshPartData> parts;

    template <typename Record>
    void add_array(const std::vector<Record>& records, const char* type) {
        // An empty vector may return a null data pointer, which is no address to list a block
        // under.
        if (!records.empty()) add_records(blocks, records.data(), type, records.size());
    }
    void add_arrays(const MeshPart& source) {
        add_array(source.vertices, "btVector3FloatData");
        add_array(source.indices32, "btIntIndexData");
        add_array(source.indices3x16, "btShortIntIndexTripletData");
        add_array(source.indices16, "btShortIntIndexData");
        add_array(source.indices3x8, "btCharIndexTripletData");
    }

    // Lays the parts out as records; every array that is present is a block.
    void lay_out(std::vector<MeshPart>& sources, int triangles) {
        // Replaces the parts of an earlier call, so no pointer of an old layout survives. Blocks
        // listed before stay in the table, and callers that repeat the layout for new sources
        // clear the table first.
        parts.assign(sources.size(), btMeshPartData{});
        for (std::size_t i = 0; i < sources.size(); ++i) {
            MeshPart& source = sources[i];
            btMeshPartData& part = parts[i];
            // The counts match the arrays laid out here for vertices, while the triangle count is
            // the caller's and may ask for more than the index arrays hold.
            part.m_numVertices = static_cast<int>(source.vertices.size());
            part.m_numTriangles = triangles;
            if (!source.vertices.empty()) part.m_vertices3f = source.vertices.data();
            if (!source.indices32.empty()) part.m_indices32 = source.indices32.data();
            if (!source.indices3x16.empty()) part.m_3indices16 = source.indices3x16.data();
            if (!source.indices16.empty()) part.m_indices16 = source.indices16.data();
            if (!source.indices3x8.empty()) part.m_3indices8 = source.indices3x8.data();
            add_arrays(source);
        }
        record.m_collisionShapeData.m_shapeType = TRIANGLE_MESH_SHAPE_PROXYTYPE;
        // Sets the scaling back to 1, so a test that wants another one has to set it after the
        // layout.
        set_vector(record.m_meshInterface.m_scaling, 1.0f, 1.0f, 1.0f);
        record.m_meshInterface.m_numMeshParts = static_cast<int>(parts.size());
        // With no parts the pointer in the record is left as it is, null in a fresh fixture.
        if (!parts.empty()) {
            record.m_meshInterface.m_meshPartsPtr = parts.data();
            add_records(blocks, parts.data(), "btMeshPartData", parts.size());
        }
    }
    // Returns a reference into the fixture's shape, so the next decode changes what it shows. If
    // decoding fails and the shape holds no mesh, std::get throws and ends the test.
    const MeshParameters& decoded() {
        EXPECT_TRUE(decode(&record)) << error;
        return std::get<MeshParameters>(shape.parameters);
    }
};

// Indices count within their part, so those of the second part are raised by the three vertices
// before it: (0, 1, 3) becomes (3, 4, 6). Vertex 6 is the second part's vertex 3, (3, 3.5, -1),
// scaled by (2, 1, 0.5) to (6, 3.5, -0.5). The parts use different index widths, which is chosen
// part by part.
TEST_F(MeshDecoding, PartsFollowEachOtherWithShiftedIndicesAndScaledVertices) {
    std::vector<MeshPart> sources = {part_with_vertices(3), part_with_vertices(4)};
    sources[0].indices32 = {{0}, {1}, {2}, {2}, {1}, {0}};
    sources[1].indices3x16 = {{{0, 1, 3}, {}}, {{3, 2, 1}, {}}};
    lay_out(sources, 2);
    set_vector(record.m_meshInterface.m_scaling, 2.0f, 1.0f, 0.5f);
    const MeshParameters& mesh = decoded();
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 0, 3, 4, 6, 6, 5, 4}));
    ASSERT_EQ(mesh.vertices.size(), 7u);
    expect_vec3(mesh.vertices[0], {0.0f, 0.5f, -0.5f});
    expect_vec3(mesh.vertices[6], {6.0f, 3.5f, -0.5f});
}

// The values are too large for the signed type of their width, and 70000 too large for 16 bits. An
// index beyond the part's three vertices is kept as stored.
TEST_F(MeshDecoding, SmallIndicesAreWidenedAsUnsigned) {
    // The same 16 bits read as a signed short are -25536; widened with the sign they would become
    // 4294941760 instead of 40000.
    const auto stored = static_cast<short>(std::uint16_t(40000));
    struct Case {
        const char* what;
        void (*fill)(MeshPart&, short);
        std::vector<std::uint32_t> indices;
    };
    const Case cases[] = {
        {"16-bit triplets",
         [](MeshPart& p, short v) {
             p.indices3x16 = {{{v, 1, 2}, {}}};
         },
         {40000, 1, 2}},
        {"16-bit values",
         [](MeshPart& p, short v) {
             p.indices16 = {{v, {}}, {1, {}}, {2, {}}};
         },
         {40000, 1, 2}},
        {"8-bit triplets",
         [](MeshPart& p, short) {
             p.indices3x8 = {{{200, 255, 0}, 0}};
         },
         {200, 255, 0}},
        {"32-bit values",
         [](MeshPart& p, short) {
             p.indices32 = {{70000}, {1}, {2}};
         },
         {70000, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MeshPart> sources = {part_with_vertices(3)};
        // The arrays are filled before the layout, which stores their addresses and sizes.
        c.fill(sources[0], stored);
        blocks = LoaderBlocks();
        lay_out(sources, 1);
        EXPECT_EQ(decoded().indices, c.indices);
    }
}

// An 8-bit triplet array is read when it is the part's one index array. Beside any of the other
// three it is ignored, and the indices come from the other array.
TEST_F(MeshDecoding, EightBitIndicesCountOnlyAlone) {
    struct Case {
        const char* what;
        void (*fill)(MeshPart&);
        std::vector<std::uint32_t> indices;
    };
    const Case cases[] = {
        {"stray beside 32-bit",
         [](MeshPart& p) {
             p.indices32 = {{0}, {1}, {2}};
         },
         {0, 1, 2}},
        {"stray beside 16-bit triplets",
         [](MeshPart& p) {
             p.indices3x16 = {{{2, 1, 0}, {}}};
         },
         {2, 1, 0}},
        {"stray beside 16-bit",
         [](MeshPart& p) {
             p.indices16 = {{1, {}}, {1, {}}, {0, {}}};
         },
         {1, 1, 0}},
        {"alone", [](MeshPart&) {}, {7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MeshPart> sources = {part_with_vertices(3)};
        // Present in every case with values no other array uses, so 7, 8, 9 in the result can come
        // from here alone.
        sources[0].indices3x8 = {{{7, 8, 9}, 0}};
        c.fill(sources[0]);
        blocks = LoaderBlocks();
        lay_out(sources, 1);
        EXPECT_EQ(decoded().indices, c.indices);
    }
}

// The order is 16-bit triplets, then 32-bit, then single 16-bit values. Each array holds its own
// number, so the result names the array that was read.
TEST_F(MeshDecoding, FirstIndexArrayPresentWins) {
    std::vector<MeshPart> sources = {part_with_vertices(3)};
    sources[0].indices3x16 = {{{0, 0, 0}, {}}};
    sources[0].indices32 = {{1}, {1}, {1}};
    sources[0].indices16 = {{2, {}}, {2, {}}, {2, {}}};
    lay_out(sources, 1);
    EXPECT_EQ(decoded().indices, (std::vector<std::uint32_t>{0, 0, 0}));
    // The pointer in the part stays set. A pointer without a block does not fail the mesh but lets
    // the next array have its turn.
    remove_block(blocks, parts[0].m_3indices16);
    EXPECT_EQ(decoded().indices, (std::vector<std::uint32_t>{1, 1, 1}));
    remove_block(blocks, parts[0].m_indices32);
    EXPECT_EQ(decoded().indices, (std::vector<std::uint32_t>{2, 2, 2}));
    remove_block(blocks, parts[0].m_indices16);
    // A part with a triangle count but no resolved index array decodes, with no indices at all.
    EXPECT_TRUE(decoded().indices.empty());
}

TEST_F(MeshDecoding, EmptyMeshesAndNegativeCounts) {
    std::vector<MeshPart> none;
    // Zero parts succeed without a part array and give an empty mesh.
    lay_out(none, 0);
    EXPECT_TRUE(decoded().indices.empty());
    EXPECT_TRUE(decoded().vertices.empty());

    std::vector<MeshPart> sources = {part_with_vertices(3)};
    sources[0].indices32 = {{0}, {1}, {2}};
    // Vertices are kept even when no triangle uses them.
    lay_out(sources, 0);
    EXPECT_TRUE(decoded().indices.empty());
    EXPECT_EQ(decoded().vertices.size(), 3u);

    // Negative counts act like zero for triangles and vertices, though the arrays are still there.
    parts[0].m_numTriangles = -5;
    parts[0].m_numVertices = -1;
    EXPECT_TRUE(decoded().indices.empty());
    EXPECT_TRUE(decoded().vertices.empty());

    // The same holds for the number of parts, so the null array is not missed.
    record.m_meshInterface.m_numMeshParts = -2;
    record.m_meshInterface.m_meshPartsPtr = nullptr;
    EXPECT_TRUE(decoded().vertices.empty());
}

// One bad part fails the whole mesh: the first part stays readable until its array is taken away
// at the end.
TEST_F(MeshDecoding, PartsThatCannotBeReadFail) {
    btVector3DoubleData double_vertices[3] = {};
    std::vector<MeshPart> sources = {part_with_vertices(3), part_with_vertices(3)};
    // With zero triangles the missing index arrays do not matter, so the failures come from
    // vertices and parts.
    lay_out(sources, 0);

    // The float pointer is left set without a block, and the double array is not listed either, so
    // neither provides vertices.
    remove_block(blocks, parts[1].m_vertices3f);
    parts[1].m_vertices3d = double_vertices;
    expect_failure(&record, "No vertices in mesh shape crate (#3)");
    // The double array now resolves, but its block holds two of the three vertices counted. That
    // is a different message from an array that is missing.
    add_records(blocks, double_vertices, "btVector3DoubleData", 2);
    expect_failure(&record, "Mesh shape crate (#3) has more vertices than its vertex array holds");

    parts[1].m_vertices3d = nullptr;
    expect_failure(&record, "No vertices in mesh shape crate (#3)");
    parts[1].m_vertices3f = nullptr;
    expect_failure(&record, "No vertices in mesh shape crate (#3)");

    // Once the part array itself is unresolved, its parts are not reached and the message changes
    // from vertices to parts.
    remove_block(blocks, parts.data());
    expect_failure(&record, "No parts in mesh shape crate (#3)");
    record.m_meshInterface.m_meshPartsPtr = nullptr;
    expect_failure(&record, "No parts in mesh shape crate (#3)");
}

// Double-precision vertices and points keep their doubles, scaled in doubles.
TEST_F(MeshDecoding, DoubleVerticesKeepTheirPrecision) {
    std::vector<MeshPart> sources = {part_with_vertices(3)};
    lay_out(sources, 1);
    // Going through float would alter 0.1 and one third, and turn 1e-300 into zero.
    btVector3DoubleData vertices[3] = {{{0.1, 0.2, 0.3, 0}}, {{1.0 / 3, 0, 0, 0}}, {{0, 0, 1e-300, 0}}};
    // The block is removed while the part still has the pointer that names it; the next line
    // clears that pointer.
    remove_block(blocks, parts[0].m_vertices3f);
    parts[0].m_vertices3f = nullptr;
    parts[0].m_vertices3d = vertices;
    add_records(blocks, vertices, "btVector3DoubleData", 3);
    set_vector(record.m_meshInterface.m_scaling, 1.0f, 3.0f, 0.5f);
    const MeshParameters& mesh = decoded();
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_EQ(mesh.vertices[0].x, 0.1);
    // The factors 3 and 0.5 are exact in float, so the same product in doubles matches to the last
    // bit.
    EXPECT_EQ(mesh.vertices[0].y, 0.2 * 3.0);
    EXPECT_EQ(mesh.vertices[0].z, 0.3 * 0.5);
    EXPECT_EQ(mesh.vertices[1].x, 1.0 / 3);
    EXPECT_EQ(mesh.vertices[2].z, 0.5e-300);
}

TEST_F(ShapeDecoding, DoubleHullPointsKeepTheirPrecision) {
    btVector3DoubleData points[2] = {{{0.1, 0.2, 0.3, 0}}, {{-1.0 / 3, 0, 0, 0}}};
    btConvexHullShapeData record{};
    record.m_convexInternalShapeData = convex_record(CONVEX_HULL_SHAPE_PROXYTYPE, {1, 1, 1}, 0.04f, 2.0f);
    record.m_unscaledPointsDoublePtr = points;
    record.m_numUnscaledPoints = 2;
    // The block claims one point while the record counts two, so decoding must refuse. Listing the
    // array again below replaces this entry.
    add_records(blocks, points, "btVector3DoubleData", 1);
    expect_failure(&record, "Hull shape crate (#3) has more points than its point array holds");
    add_records(blocks, points, "btVector3DoubleData", 2);
    ASSERT_TRUE(decode(&record)) << error;
    const auto& hull = std::get<HullParameters>(shape.parameters);
    ASSERT_EQ(hull.points.size(), 2u);
    // Doubling changes just the exponent, so 0.1 and 0.3 give exactly the doubles nearest to 0.2
    // and 0.6, and exact comparison is right.
    EXPECT_EQ(hull.points[0].x, 0.2);
    EXPECT_EQ(hull.points[0].z, 0.6);
    EXPECT_EQ(hull.points[1].x, -2.0 / 3);
}

TEST_F(ShapeDecoding, HullPointsMustFitTheirArray) {
    btVector3FloatData points[2] = {};
    btConvexHullShapeData record{};
    record.m_convexInternalShapeData = convex_record(CONVEX_HULL_SHAPE_PROXYTYPE, {1, 1, 1}, 0.04f);
    record.m_unscaledPointsFloatPtr = points;
    record.m_numUnscaledPoints = 3;
    const std::string message = "Hull shape crate (#3) has more points than its point array holds";
    add_records(blocks, points, "btVector3FloatData", 2);
    expect_failure(&record, message);
    // The elements have the size of a point and there are three of them, yet the type name
    // differs. A wrong type gives the same message as too few points.
    add_records(blocks, points, "btQuaternionFloatData", 3);
    expect_failure(&record, message);
    add_records(blocks, points, "btVector3FloatData", 3);
    EXPECT_TRUE(decode(&record)) << error;
}

// A child's shape must be listed under the record type that belongs to its shape type, with at
// least that record's size. One byte less fails, and so does a block of 8 bytes, which is smaller
// than btCollisionShapeData itself. All of these read as a missing child shape.
TEST_F(ShapeDecoding, CompoundChildrenMustBeRecordsOfTheirKind) {
    auto sphere = convex_record(SPHERE_SHAPE_PROXYTYPE, {0.5f, 0, 0}, 0.04f);
    btCompoundShapeChildData child{};
    child.m_childShape = &sphere.m_collisionShapeData;
    btCompoundShapeData compound{};
    compound.m_collisionShapeData.m_shapeType = COMPOUND_SHAPE_PROXYTYPE;
    compound.m_childShapePtr = &child;
    compound.m_numChildShapes = 1;
    struct Case {
        const char* what;
        const char* child_type;
        const char* shape_type;
        std::size_t shape_size;
    };
    const Case cases[] = {
        {"child array of another kind", "btTransformFloatData", "btConvexInternalShapeData", sizeof sphere},
        {"sphere in a cylinder record", "btCompoundShapeChildData", "btCylinderShapeData", sizeof sphere},
        {"sphere record cut short", "btCompoundShapeChildData", "btConvexInternalShapeData", sizeof sphere - 1},
        {"shape head cut short", "btCompoundShapeChildData", "btConvexInternalShapeData", 8},
        {"shape of bytes", "btCompoundShapeChildData", "", sizeof sphere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        blocks = LoaderBlocks();
        add_block(blocks, &child, {c.child_type, sizeof child});
        add_block(blocks, &sphere, {c.shape_type, c.shape_size});
        expect_failure(&compound, "Body crate (#3) compound shape has no child shape");
    }
}

TEST_F(ShapeDecoding, ShapeRecordsAreTheRecordsBulletWritesForTheirType) {
    const auto sphere = convex_record(SPHERE_SHAPE_PROXYTYPE, {0.5f, 0, 0}, 0.04f);
    const auto capsule = axial_record(CAPSULE_SHAPE_PROXYTYPE, 1, {0.5f, 1.0f, 0.5f}, 0.04f);
    const auto plane_type = convex_record(STATIC_PLANE_PROXYTYPE, {}, 0.0f);
    add_block(blocks, &sphere, {"btConvexInternalShapeData", sizeof sphere});
    add_block(blocks, &capsule, {"btCapsuleShapeData", sizeof capsule});
    add_block(blocks, &plane_type, {"btStaticPlaneShapeData", sizeof plane_type});
    const auto head = [](const auto& record) { return reinterpret_cast<const btCollisionShapeData*>(&record); };
    EXPECT_TRUE(find_shape_record(blocks, head(sphere)));
    EXPECT_TRUE(find_shape_record(blocks, head(capsule)));
    EXPECT_TRUE(find_shape_record(blocks, head(plane_type))) << "types the decoder does not read need only the head";
    add_block(blocks, &capsule, {"btCylinderShapeData", sizeof capsule});
    EXPECT_FALSE(find_shape_record(blocks, head(capsule)));
    add_block(blocks, &sphere, {"btConvexInternalShapeData", sizeof sphere - 4});
    EXPECT_FALSE(find_shape_record(blocks, head(sphere)));
    EXPECT_FALSE(find_shape_record(blocks, nullptr));
}

// Each case decodes one part of three vertices and two triangles with one count too high or one
// array of the wrong kind. Two triangles need six single indices or two triplets, so five entries
// or one triplet fall short. An array of another kind gives the same message as one that is too
// short.
TEST_F(MeshDecoding, CountsMustFitTheArraysTheyCount) {
    struct Case {
        const char* what;
        void (*fill)(MeshPart&);
        // Gets the fixture as an argument because a lambda converted to a plain function pointer
        // cannot capture it.
        void (*change)(MeshDecoding&);
        std::string message;
    };
    const Case cases[] = {
        {"more parts", [](MeshPart&) {}, [](MeshDecoding& m) { m.record.m_meshInterface.m_numMeshParts = 2; },
         "Mesh shape crate (#3) has more parts than its part array holds"},
        {"parts of another kind", [](MeshPart&) {},
         [](MeshDecoding& m) { block_at(m.blocks, m.parts.data()).type = "btMeshPartDatb"; },
         "Mesh shape crate (#3) has more parts than its part array holds"},
        {"more vertices", [](MeshPart&) {}, [](MeshDecoding& m) { m.parts[0].m_numVertices = 4; },
         "Mesh shape crate (#3) has more vertices than its vertex array holds"},
        {"more 32-bit indices",
         [](MeshPart& p) {
             p.indices32 = {{0}, {1}, {2}, {0}, {1}};
         },
         [](MeshDecoding&) {}, "Mesh shape crate (#3) has more triangles than its index array holds"},
        {"more 16-bit triplets",
         [](MeshPart& p) {
             p.indices3x16 = {{{0, 1, 2}, {}}};
         },
         [](MeshDecoding&) {}, "Mesh shape crate (#3) has more triangles than its index array holds"},
        {"more 16-bit indices",
         [](MeshPart& p) {
             p.indices16 = {{0, {}}, {1, {}}, {2, {}}, {0, {}}, {1, {}}};
         },
         [](MeshDecoding&) {}, "Mesh shape crate (#3) has more triangles than its index array holds"},
        {"more 8-bit triplets",
         [](MeshPart& p) {
             p.indices3x8 = {{{0, 1, 2}, 0}};
         },
         [](MeshDecoding&) {}, "Mesh shape crate (#3) has more triangles than its index array holds"},
        {"indices of another kind",
         [](MeshPart& p) {
             p.indices32 = {{0}, {1}, {2}, {0}, {1}, {2}};
         },
         [](MeshDecoding& m) { block_at(m.blocks, m.parts[0].m_indices32).type = "btShortIntIndexData"; },
         "Mesh shape crate (#3) has more triangles than its index array holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MeshPart> sources = {part_with_vertices(3)};
        c.fill(sources[0]);
        blocks = LoaderBlocks();
        lay_out(sources, 2);
        // Comes after the layout, since it edits the records and blocks that the layout makes.
        c.change(*this);
        expect_failure(&record, c.message);
    }
}

TEST_F(MeshDecoding, PartsMayNotShareAnArray) {
    std::vector<MeshPart> sources = {part_with_vertices(3), part_with_vertices(3)};
    sources[0].indices32 = {{0}, {1}, {2}};
    sources[1].indices32 = {{2}, {1}, {0}};
    lay_out(sources, 1);
    // Shows that the mesh decodes while each part has its own arrays, so the failures below come
    // from the sharing.
    ASSERT_EQ(decoded().indices.size(), 6u);
    parts[1].m_vertices3f = parts[0].m_vertices3f;
    expect_failure(&record, "Mesh shape crate (#3) parts share an array");
    // Gives the second part its own vertices again, so that the index array is the one thing
    // shared.
    parts[1].m_vertices3f = sources[1].vertices.data();
    parts[1].m_indices32 = parts[0].m_indices32;
    expect_failure(&record, "Mesh shape crate (#3) parts share an array");
}

}  // namespace
}  // namespace morvex

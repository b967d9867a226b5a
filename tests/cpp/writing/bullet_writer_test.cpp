// write_bullet, checked through what Bullet's own file parser and world
// importer make of its output.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "scene_parts.h"
#include "written_file.h"

namespace morvex {
namespace {

using Bytes = std::vector<char>;

// The basis keeps Transform's default, which the cases below treat as identity: an offset of at(0,
// 1, 0) has to come out as bt_at(0, 1, 0).
Transform at(float x, float y, float z) {
    Transform transform;
    transform.translation = {x, y, z};
    return transform;
}

// Local x, y and z point along world y, z and x: a rotation that is not its
// own transpose, so a transposed basis cannot pass for it.
Transform cycled_at(float x, float y, float z) {
    Transform transform = at(x, y, z);
    transform.basis[0] = {0, 1, 0};
    transform.basis[1] = {0, 0, 1};
    transform.basis[2] = {1, 0, 0};
    return transform;
}

// Local axes along the columns of the rows given, as Bullet's btMatrix3x3 takes them.
Transform basis_at(const btMatrix3x3& rows, float x, float y, float z) {
    Transform transform = at(x, y, z);
    for (int axis = 0; axis < 3; ++axis) {
        // Transform keeps each local axis as one vector, while btMatrix3x3 is given by rows, so
        // axis i is read from column i. Rows (1, 1, 0), (0, 1, 0), (0, 0, 1) give basis[1] = (1,
        // 1, 0), a y axis sheared towards x. Reading rows here would transpose every expected
        // basis made this way.
        const btVector3 column = rows.getColumn(axis);
        transform.basis[axis] = {column.x(), column.y(), column.z()};
    }
    return transform;
}

// The Bullet form of cycled_at, written out row by row.
btTransform bt_cycled_at(float x, float y, float z) {
    // The basis vectors of cycled_at stand in the columns: the first column is (0, 1, 0), local x
    // along world y. The values are typed by hand and not derived from cycled_at, so a mistake in
    // one of the two shows up as a mismatch.
    return btTransform(btMatrix3x3(0, 0, 1, 1, 0, 0, 0, 1, 0), btVector3(x, y, z));
}

btTransform bt_at(float x, float y, float z) { return btTransform(btMatrix3x3::getIdentity(), btVector3(x, y, z)); }

// The mass has to be zero, since write_bullet refuses a static body with any other mass.
Body static_body(ShapeParameters parameters) { return body_with(std::move(parameters), BodyType::static_, 0.0f); }

// The default name is the one most tests pass to rigid_body() and shape_of() to find the body
// again.
Scene scene_with(Body body, const std::string& name = "crate") {
    Scene scene;
    insert_body(scene, name, std::move(body));
    return scene;
}

// The corners of a unit square in the plane z = 0, so valid indices run from 0 to 3. The indices
// are not checked here, which lets the error tests pass 4 or 9 and the triangle test pass an
// unused 99.
MeshParameters quad_mesh(std::vector<std::uint32_t> indices) {
    MeshParameters mesh;
    mesh.indices = std::move(indices);
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    return mesh;
}

// Turns a record's raw floats into a btVector3 so that both can go through the same comparisons.
// The fourth float is copied too, but same_vector and exact_vector look at x, y and z only.
btVector3 vector_of(const btVector3FloatData& data) {
    btVector3 vector;
    vector.deSerializeFloat(data);
    return vector;
}

btTransform transform_of(const btTransformFloatData& data) {
    btTransform transform;
    transform.deSerializeFloat(data);
    return transform;
}

std::string text_of(const btVector3& v) {
    // Nine significant digits tell any two different floats apart, so a failure never prints two
    // equal-looking vectors for unequal values. A component takes at most 15 characters, as in
    // -1.17549435e-38, so three of them with the punctuation need 52 bytes with the terminator.
    char text[64];
    std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g)", double(v.x()), double(v.y()), double(v.z()));
    return text;
}

// Within 4 units in the last place, as EXPECT_FLOAT_EQ.
bool almost_equal(float a, float b) { return testing::FloatLE("a", "b", a, b) && testing::FloatLE("b", "a", b, a); }

// Succeeds when x, y and z each lie within the float tolerance of almost_equal. A NaN on either
// side fails, because FloatLE holds for it in neither direction. The message shows both whole
// vectors, not just the component that differs.
testing::AssertionResult same_vector(const btVector3& actual, const btVector3& expected) {
    for (int i = 0; i < 3; ++i)
        if (!almost_equal(actual[i], expected[i]))
            return testing::AssertionFailure() << text_of(actual) << " is not " << text_of(expected);
    return testing::AssertionSuccess();
}

// Compares the basis row by row, then the origin, and stops at the first difference. The place is
// appended to the message from same_vector, so a wrong rotation and a wrong position can be told
// apart in the output.
testing::AssertionResult same_transform(const btTransform& actual, const btTransform& expected) {
    for (int row = 0; row < 3; ++row) {
        auto result = same_vector(actual.getBasis()[row], expected.getBasis()[row]);
        if (!result) return result << " in basis row " << row;
    }
    auto result = same_vector(actual.getOrigin(), expected.getOrigin());
    return result ? result : result << " in origin";
}

// Exactly equal components, for values Bullet stores without arithmetic.
testing::AssertionResult exact_vector(const btVector3& actual, const btVector3& expected) {
    // Plain == still takes 0 and -0 as equal, so the sign of a zero is not tested here, and a NaN
    // equals nothing.
    if (actual.x() == expected.x() && actual.y() == expected.y() && actual.z() == expected.z())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << text_of(actual) << " is not exactly " << text_of(expected);
}

// The cast holds because btConvexInternalShapeData begins with its btCollisionShapeData. It is
// meant for boxes, spheres and other convex shapes; a compound or a triangle mesh has a different
// layout behind the same header.
const btConvexInternalShapeData* convex_record(const btCollisionShapeData* shape) {
    return reinterpret_cast<const btConvexInternalShapeData*>(shape);
}

// Bullet stores a box's dimensions with the collision margin already taken off: with a margin of
// 0.04, a half extent of 0.5 is stored as 0.46. Adding the margin back gives the size of the
// scene's box whatever margin the file carries.
btVector3 half_extents_with_margin(const btConvexInternalShapeData* convex) {
    const float margin = convex->m_collisionMargin;
    return vector_of(convex->m_implicitShapeDimensions) + btVector3(margin, margin, margin);
}

std::array<unsigned char, FOOTER_SIZE> footer_of(const CoordinateSystem& coordinate_system) {
    // Left uninitialised, so the comparisons rest on write_axis_footer filling all FOOTER_SIZE
    // bytes.
    std::array<unsigned char, FOOTER_SIZE> footer;
    write_axis_footer(coordinate_system, footer.data());
    return footer;
}

std::array<unsigned char, FOOTER_SIZE> trailer_of(const Bytes& bytes) {
    // Starts as zeros, which is what an output shorter than a footer yields, so short output is
    // never read out of bounds.
    std::array<unsigned char, FOOTER_SIZE> trailer{};
    if (bytes.size() >= FOOTER_SIZE) std::copy(bytes.end() - FOOTER_SIZE, bytes.end(), trailer.begin());
    return trailer;
}

// What Bullet's serializer writes for a world with nothing in it.
Bytes serialized_empty_world() {
    // The world keeps pointers to the four objects declared before it. Locals are destroyed in
    // reverse order, so the world goes first, while they still exist; declaring it earlier would
    // break that.
    btDbvtBroadphase broadphase;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    btDefaultSerializer serializer;
    world.serialize(&serializer);
    const auto* start = reinterpret_cast<const char*>(serializer.getBufferPointer());
    // The buffer belongs to the serializer and goes with it at the end of this function, so its
    // contents are copied out.
    return Bytes(start, start + serializer.getCurrentBufferSize());
}

// The whole vectors are compared, so any extra record, changed world setting or byte between
// Bullet's data and the footer fails the test. Two separate runs can match because the serializer
// writes counted identifiers in place of memory addresses.
TEST(WriterBytes, EmptySceneIsBulletsEmptyWorldAndDefaultTrailer) {
    Bytes bytes = write_scene(Scene());
    Bytes expected = serialized_empty_world();
    auto footer = footer_of(DEFAULT_COORDINATE_SYSTEM);
    expected.insert(expected.end(), footer.begin(), footer.end());
    EXPECT_EQ(bytes, expected);
}

// The world record's gravity, which Bullet's importer gives the world it loads into.
btVector3 written_gravity(ParsedFile& parsed) {
    const auto& worlds = parsed.file().m_dynamicsWorldInfo;
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // a zero vector returned. No case expects zero gravity, so the caller's comparison fails as
    // well.
    if (worlds.size() != 1) {
        ADD_FAILURE() << worlds.size() << " world records";
        return btVector3(0, 0, 0);
    }
    // The cast expects the single-precision record; Bullet gives a double-precision file another
    // world structure.
    return vector_of(reinterpret_cast<const btDynamicsWorldFloatData*>(worlds[0])->m_gravity);
}

// Gravity falls along the negative of the one axis named up; without one,
// or with several, it is Bullet's default. The world gives it to each body.
TEST(WriterBytes, TrailerAndGravityRecordTheCoordinateSystem) {
    // A mass of 2 keeps the two gravity fields of a body apart: an acceleration of (0, -10, 0) is
    // stored beside a force of (0, -20, 0). With a mass of 1 they would be equal and a mix-up
    // would pass.
    const Scene crate = scene_with(body_with(SphereParameters{1.0f}, BodyType::dynamic, 2.0f));
    // Measured without the trailer. Each coordinate system below has to give the same size, as it
    // may change values in the records but not add or remove any.
    const std::size_t default_size = bullet_part(write_scene(crate)).size();
    using D = AxisDirection;
    struct Case {
        CoordinateSystem system;
        btVector3 gravity;
    };
    // The directions are those of x, y and z in turn. In the second case z is up, so -10 falls on
    // z; in the fourth x is up and it falls on x. The last three name up not at all, twice and
    // three times, and so expect the default (0, -10, 0).
    const Case cases[] = {
        {DEFAULT_COORDINATE_SYSTEM, {0, -10, 0}},
        {{D::right, D::backward, D::up}, {0, 0, -10}},
        {{D::forward, D::right, D::up}, {0, 0, -10}},
        {{D::up, D::backward, D::right}, {-10, 0, 0}},
        {{D::backward, D::up, D::right}, {0, -10, 0}},
        {{D::right, D::forward, D::backward}, {0, -10, 0}},
        {{D::up, D::right, D::up}, {0, -10, 0}},
        {{D::up, D::up, D::up}, {0, -10, 0}},
    };
    for (const Case& c : cases) {
        Scene scene = crate;
        scene.coordinate_system = c.system;
        const Bytes bytes = write_scene(scene);
        SCOPED_TRACE(testing::Message() << "directions " << int(c.system.x) << int(c.system.y) << int(c.system.z));
        ASSERT_GT(bytes.size(), FOOTER_SIZE);
        // Only the letters are compared, because the rest of Bullet's header varies with
        // precision, pointer size, byte order and version.
        EXPECT_EQ(std::string(bytes.data(), 6), "BULLET");
        EXPECT_EQ(trailer_of(bytes), footer_of(c.system));
        ParsedFile parsed(bytes);
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(parsed.file().getVersion(), btGetVersion());
        EXPECT_EQ(parsed.file().m_rigidBodies.size(), 1);
        EXPECT_EQ(written_gravity(parsed), c.gravity);
        const btRigidBodyFloatData* body = parsed.rigid_body("crate");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(vector_of(body->m_gravity_acceleration), c.gravity);
        EXPECT_EQ(vector_of(body->m_gravity), c.gravity * 2.0f);  // the force on its mass
        EXPECT_EQ(bullet_part(bytes).size(), default_size);
    }
}

TEST(WriterShapes, BoxHalfExtentsWithMargin) {
    // BoxParameters holds full edge lengths and Bullet half extents, so 1, 2, 3 has to come back
    // as 0.5, 1, 1.5. Three different lengths also reveal swapped axes.
    Bytes bytes = write_scene(scene_with(body_with(BoxParameters{{1, 2, 3}})));
    ParsedFile parsed(bytes);
    const btCollisionShapeData* record = parsed.shape_of("crate");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_shapeType, BOX_SHAPE_PROXYTYPE);
    EXPECT_TRUE(same_vector(half_extents_with_margin(convex_record(record)), btVector3(0.5f, 1.0f, 1.5f)));
    // The same bytes are loaded a second way: ParsedFile shows the raw records, while the importer
    // shows whether Bullet can rebuild live objects from them.
    ImportedWorld imported(bytes);
    ASSERT_TRUE(imported.loaded());
    btRigidBody* body = imported.rigid_body("crate");
    ASSERT_NE(body, nullptr);
    // This has to be an ASSERT, since the static_cast after it is undefined for a shape of another
    // type.
    ASSERT_EQ(body->getCollisionShape()->getShapeType(), BOX_SHAPE_PROXYTYPE);
    const auto* box = static_cast<const btBoxShape*>(body->getCollisionShape());
    EXPECT_TRUE(same_vector(box->getHalfExtentsWithMargin(), btVector3(0.5f, 1.0f, 1.5f)));
}

// Bullet's importer does not rebuild flat boxes, so only the records tell.
TEST(WriterShapes, BoxThinnerThanOneTenThousandthIsFlat) {
    // The limit applies to the full edge length and includes the limit itself: 0.0001f still gives
    // a flat box, and the very next float above it a solid one. A negative length counts as flat
    // too.
    const float nearest = 0.0001f;
    struct Case {
        float z;
        int shape_type;
    };
    const Case cases[] = {{0.0f, BOX_2D_SHAPE_PROXYTYPE},
                          {-1.0f, BOX_2D_SHAPE_PROXYTYPE},
                          {nearest, BOX_2D_SHAPE_PROXYTYPE},
                          {std::nextafter(nearest, 1.0f), BOX_SHAPE_PROXYTYPE},
                          {0.5f, BOX_SHAPE_PROXYTYPE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "z = " << c.z);
        ParsedFile parsed(write_scene(scene_with(body_with(BoxParameters{{1, 2, c.z}}))));
        const btCollisionShapeData* record = parsed.shape_of("crate");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_shapeType, c.shape_type);
        btVector3 half = half_extents_with_margin(convex_record(record));
        // The z half extent is masked out on both sides, so only the width and height are checked;
        // the shape type already tells whether the box is flat.
        EXPECT_TRUE(same_vector(btVector3(half.x(), half.y(), 0), btVector3(0.5f, 1.0f, 0)));
    }
}

TEST(WriterShapes, SphereRadius) {
    Bytes bytes = write_scene(scene_with(body_with(SphereParameters{2.5f})));
    ParsedFile parsed(bytes);
    const btCollisionShapeData* record = parsed.shape_of("crate");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_shapeType, SPHERE_SHAPE_PROXYTYPE);
    // Bullet keeps a sphere's radius in the first dimension and takes it as the sphere's margin
    // too, so half_extents_with_margin would count it twice and give 5 here.
    EXPECT_EQ(convex_record(record)->m_implicitShapeDimensions.m_floats[0], 2.5f);
    ImportedWorld imported(bytes);
    btRigidBody* body = imported.rigid_body("crate");
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->getCollisionShape()->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
    EXPECT_EQ(static_cast<const btSphereShape*>(body->getCollisionShape())->getRadius(), 2.5f);
}

TEST(WriterShapes, CylinderAlongEachAxis) {
    struct Case {
        Axis axis;
        int up_axis;
        btVector3 half_extents;
    };
    // The length of 4 is a full length, so the half extent is 2 along the cylinder's axis and the
    // radius, 1, along the other two. The up-axis numbers are written out instead of being cast
    // from Axis, so they test the mapping independently.
    const Case cases[] = {
        {Axis::x, 0, btVector3(2, 1, 1)}, {Axis::y, 1, btVector3(1, 2, 1)}, {Axis::z, 2, btVector3(1, 1, 2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.up_axis);
        CylinderParameters cylinder;
        cylinder.axis = c.axis;
        cylinder.radius = 1.0f;
        cylinder.length = 4.0f;
        Bytes bytes = write_scene(scene_with(body_with(cylinder)));
        ParsedFile parsed(bytes);
        const btCollisionShapeData* record = parsed.shape_of("crate");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_shapeType, CYLINDER_SHAPE_PROXYTYPE);
        EXPECT_EQ(reinterpret_cast<const btCylinderShapeData*>(record)->m_upAxis, c.up_axis);
        ImportedWorld imported(bytes);
        btRigidBody* body = imported.rigid_body("crate");
        ASSERT_NE(body, nullptr);
        // Bullet has subclasses of btCylinderShape for the x and z axes, and the cast accepts them
        // along with the base class.
        const auto* shape = dynamic_cast<const btCylinderShape*>(body->getCollisionShape());
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->getUpAxis(), c.up_axis);
        EXPECT_TRUE(same_vector(shape->getHalfExtentsWithMargin(), c.half_extents));
    }
}

TEST(WriterShapes, CapsuleAlongEachAxis) {
    for (Axis axis : {Axis::x, Axis::y, Axis::z}) {
        // Relies on Axis numbering x, y and z as 0, 1 and 2, the way Bullet numbers up axes.
        // Reordering the enumerators would break this expectation.
        const int up_axis = static_cast<int>(axis);
        SCOPED_TRACE(up_axis);
        CapsuleParameters capsule;
        capsule.axis = axis;
        capsule.radius = 0.5f;
        capsule.length = 2.0f;
        Bytes bytes = write_scene(scene_with(body_with(capsule)));
        ParsedFile parsed(bytes);
        const btCollisionShapeData* record = parsed.shape_of("crate");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_shapeType, CAPSULE_SHAPE_PROXYTYPE);
        EXPECT_EQ(reinterpret_cast<const btCapsuleShapeData*>(record)->m_upAxis, up_axis);
        ImportedWorld imported(bytes);
        btRigidBody* body = imported.rigid_body("crate");
        ASSERT_NE(body, nullptr);
        const auto* shape = dynamic_cast<const btCapsuleShape*>(body->getCollisionShape());
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->getUpAxis(), up_axis);
        EXPECT_EQ(shape->getRadius(), 0.5f);
        // The length covers only the straight part between the centres of the two caps. A length
        // of 2 gives a half height of 1, while the whole capsule measures 3 from end to end with
        // its radius of 0.5 at both ends.
        EXPECT_EQ(shape->getHalfHeight(), 1.0f);
    }
}

TEST(WriterShapes, HullPointsInOrder) {
    // The origin lies inside the hull of the other four points, so finding five points also shows
    // that none is dropped as redundant. All coordinates are exact in binary, and points are only
    // copied, hence the exact comparison below.
    const std::vector<Vec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {-1, -1.5f, -0.25f}};
    Bytes bytes = write_scene(scene_with(body_with(HullParameters{points})));
    ParsedFile parsed(bytes);
    const auto* record = reinterpret_cast<const btConvexHullShapeData*>(parsed.shape_of("crate"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_convexInternalShapeData.m_collisionShapeData.m_shapeType, CONVEX_HULL_SHAPE_PROXYTYPE);
    // Has to hold before the loop, which indexes the record's points from 0 to 4.
    ASSERT_EQ(record->m_numUnscaledPoints, 5);
    ImportedWorld imported(bytes);
    btRigidBody* body = imported.rigid_body("crate");
    ASSERT_NE(body, nullptr);
    const auto* hull = dynamic_cast<const btConvexHullShape*>(body->getCollisionShape());
    ASSERT_NE(hull, nullptr);
    ASSERT_EQ(hull->getNumPoints(), 5);
    for (int i = 0; i < 5; ++i) {
        const btVector3 expected(points[i].x, points[i].y, points[i].z);
        EXPECT_TRUE(exact_vector(vector_of(record->m_unscaledPointsFloatPtr[i]), expected)) << i;
        EXPECT_TRUE(exact_vector(hull->getUnscaledPoints()[i], expected)) << i;
    }
}

TEST(WriterShapes, OnlyAnOffsetMakesACompoundOfOneChild) {
    Transform nearly_identity;
    // Tilts local y towards x by 0.00005, small enough for the writer to take the basis as
    // identity.
    nearly_identity.basis[1].x = 0.00005f;
    struct Case {
        const char* label;
        Transform offset;
        bool compound;
        btTransform child_transform;
    };
    // A translation has no tolerance: 1e-9 already needs a compound, while -0 equals 0 and does
    // not. A basis does have one, so the last case is written as a bare sphere and its slight tilt
    // is not kept.
    const Case cases[] = {{"tiny translation", at(0, 0, 1e-9f), true, bt_at(0, 0, 1e-9f)},
                          {"rotation and translation", cycled_at(1, 2, 3), true, bt_cycled_at(1, 2, 3)},
                          {"negative zero translation", at(-0.0f, 0, 0), false, btTransform::getIdentity()},
                          {"basis within tolerance", nearly_identity, false, btTransform::getIdentity()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Body body = body_with(SphereParameters{1.0f});
        body.shape.transform = c.offset;
        Bytes bytes = write_scene(scene_with(std::move(body)));
        ParsedFile parsed(bytes);
        const btCollisionShapeData* record = parsed.shape_of("crate");
        ASSERT_NE(record, nullptr);
        ImportedWorld imported(bytes);
        btRigidBody* imported_body = imported.rigid_body("crate");
        ASSERT_NE(imported_body, nullptr);
        // Without an offset the body's shape is the sphere itself, so there is no child to look at
        // and the rest of the loop is skipped.
        if (!c.compound) {
            EXPECT_EQ(record->m_shapeType, SPHERE_SHAPE_PROXYTYPE);
            EXPECT_EQ(imported_body->getCollisionShape()->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
            continue;
        }
        ASSERT_EQ(record->m_shapeType, COMPOUND_SHAPE_PROXYTYPE);
        const auto* compound_record = reinterpret_cast<const btCompoundShapeData*>(record);
        ASSERT_EQ(compound_record->m_numChildShapes, 1);
        const btCompoundShapeChildData& child = compound_record->m_childShapePtr[0];
        EXPECT_EQ(child.m_childShape->m_shapeType, SPHERE_SHAPE_PROXYTYPE);
        // The child's transform is the shape's offset within the body, separate from the body's
        // own place in the world. The rotated case would fail here if the basis were written
        // transposed.
        EXPECT_TRUE(same_transform(transform_of(child.m_transform), c.child_transform));
        const auto* compound = dynamic_cast<const btCompoundShape*>(imported_body->getCollisionShape());
        ASSERT_NE(compound, nullptr);
        ASSERT_EQ(compound->getNumChildShapes(), 1);
        EXPECT_EQ(compound->getChildShape(0)->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
        EXPECT_TRUE(same_transform(compound->getChildTransform(0), c.child_transform));
    }
}

// Two whole triangles; the seventh index is past the last of them and never read.
TEST(WriterShapes, MeshTrianglesVerticesAndBvh) {
    // Seven indices make 7 / 3 = 2 whole triangles. The leftover 99 is far beyond the four
    // vertices, yet the scene is accepted, so only indices that belong to a whole triangle are
    // held to the vertex count.
    const MeshParameters mesh = quad_mesh({0, 1, 2, 0, 2, 3, 99});
    Bytes bytes = write_scene(scene_with(static_body(mesh), "floor"));
    ParsedFile parsed(bytes);
    const auto* record = reinterpret_cast<const btTriangleMeshShapeData*>(parsed.shape_of("floor"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_collisionShapeData.m_shapeType, TRIANGLE_MESH_SHAPE_PROXYTYPE);
    ASSERT_EQ(record->m_meshInterface.m_numMeshParts, 1);
    const btMeshPartData& part = record->m_meshInterface.m_meshPartsPtr[0];
    ASSERT_EQ(part.m_numTriangles, 2);
    ASSERT_EQ(part.m_numVertices, 4);
    // Bullet keeps 16-bit indices in another field and leaves this one null for them, so a
    // non-null pointer shows that the indices stayed 32 bits wide.
    ASSERT_NE(part.m_indices32, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(part.m_indices32[i].m_value, int(mesh.indices[i])) << i;
    for (int i = 0; i < 4; ++i) {
        const Vec3& v = mesh.vertices[i];
        EXPECT_TRUE(exact_vector(vector_of(part.m_vertices3f[i]), btVector3(v.x, v.y, v.z))) << i;
    }
    // The bounding volume tree travels with the mesh, in its quantized form, so a loader can use
    // it as it is instead of building one from the triangles.
    ASSERT_NE(record->m_quantizedFloatBvh, nullptr);
    EXPECT_EQ(record->m_quantizedFloatBvh->m_useQuantization, 1);
    EXPECT_EQ(parsed.file().m_bvhs.size(), 1);

    ImportedWorld imported(bytes);
    btRigidBody* body = imported.rigid_body("floor");
    ASSERT_NE(body, nullptr);
    auto* shape = dynamic_cast<btBvhTriangleMeshShape*>(body->getCollisionShape());
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(imported.importer().getNumBvhs(), 1);
    // Same object, not merely an equal one: the loaded mesh uses the tree from the file. An
    // importer that found none would leave the shape to build its own.
    EXPECT_EQ(shape->getOptimizedBvh(), imported.importer().getBvhByIndex(0));
    const auto* triangles = dynamic_cast<const btTriangleIndexVertexArray*>(shape->getMeshInterface());
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->getIndexedMeshArray()[0].m_numTriangles, 2);
}

TEST(WriterShapes, OffsetStaticMeshIsCompoundOfBvhMesh) {
    Body body = static_body(quad_mesh({0, 1, 2, 0, 2, 3}));
    // The offset puts the mesh inside a compound. The test shows that the child is still a full
    // triangle mesh with its tree, both in the records and after import, where the tree again has
    // to be the one from the file.
    body.shape.transform = at(0, 1, 0);
    Bytes bytes = write_scene(scene_with(std::move(body), "floor"));
    ParsedFile parsed(bytes);
    const auto* record = reinterpret_cast<const btCompoundShapeData*>(parsed.shape_of("floor"));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->m_collisionShapeData.m_shapeType, COMPOUND_SHAPE_PROXYTYPE);
    ASSERT_EQ(record->m_numChildShapes, 1);
    const btCompoundShapeChildData& child = record->m_childShapePtr[0];
    EXPECT_TRUE(same_transform(transform_of(child.m_transform), bt_at(0, 1, 0)));
    // Checked before the child is cast to a mesh record, whose layout only this shape type has.
    ASSERT_EQ(child.m_childShape->m_shapeType, TRIANGLE_MESH_SHAPE_PROXYTYPE);
    const auto* mesh_record = reinterpret_cast<const btTriangleMeshShapeData*>(child.m_childShape);
    EXPECT_EQ(mesh_record->m_meshInterface.m_meshPartsPtr[0].m_numTriangles, 2);
    EXPECT_NE(mesh_record->m_quantizedFloatBvh, nullptr);

    ImportedWorld imported(bytes);
    btRigidBody* imported_body = imported.rigid_body("floor");
    ASSERT_NE(imported_body, nullptr);
    auto* compound = dynamic_cast<btCompoundShape*>(imported_body->getCollisionShape());
    ASSERT_NE(compound, nullptr);
    ASSERT_EQ(compound->getNumChildShapes(), 1);
    auto* mesh = dynamic_cast<btBvhTriangleMeshShape*>(compound->getChildShape(0));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(imported.importer().getNumBvhs(), 1);
    EXPECT_EQ(mesh->getOptimizedBvh(), imported.importer().getBvhByIndex(0));
}

// A sphere's inertia is 0.4 m r^2 about every axis.
TEST(WriterBodies, MassInertiaAndCollisionFlags) {
    constexpr int STATIC = btCollisionObject::CF_STATIC_OBJECT;
    constexpr int KINEMATIC = btCollisionObject::CF_KINEMATIC_OBJECT;
    struct Case {
        const char* label;
        BodyType type;
        float mass;
        float radius;
        float inverse_mass;
        float inverse_inertia;
        int flags;
    };
    const Case cases[] = {{"static", BodyType::static_, 0.0f, 1.0f, 0.0f, 0.0f, STATIC},
                          {"static with -0 mass", BodyType::static_, -0.0f, 1.0f, 0.0f, 0.0f, STATIC},
                          {"kinematic without mass", BodyType::kinematic, 0.0f, 1.0f, 0.0f, 0.0f, STATIC | KINEMATIC},
                          {"kinematic with mass", BodyType::kinematic, 2.5f, 2.0f, 0.4f, 0.25f, KINEMATIC},
                          {"dynamic", BodyType::dynamic, 7.0f, 1.0f, 1.0f / 7.0f, 1.0f / 2.8f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ParsedFile parsed(write_scene(scene_with(body_with(SphereParameters{c.radius}, c.type, c.mass))));
        const btRigidBodyFloatData* record = parsed.rigid_body("crate");
        ASSERT_NE(record, nullptr);
        EXPECT_FLOAT_EQ(record->m_inverseMass, c.inverse_mass);
        const float inverse = c.inverse_inertia;
        EXPECT_TRUE(same_vector(vector_of(record->m_invInertiaLocal), btVector3(inverse, inverse, inverse)));
        EXPECT_EQ(record->m_collisionObjectData.m_collisionFlags, c.flags);
    }
}

TEST(WriterBodies, FrictionAndRestitutionPassUnchanged) {
    Body body = body_with(SphereParameters{1.0f});
    // Both values lie outside the usual range of 0 to 1, so any clamping on the way to the file or
    // back would show.
    body.friction = 1.5f;
    body.restitution = -0.2f;
    Bytes bytes = write_scene(scene_with(std::move(body)));
    ParsedFile parsed(bytes);
    const btRigidBodyFloatData* record = parsed.rigid_body("crate");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_collisionObjectData.m_friction, 1.5f);
    EXPECT_EQ(record->m_collisionObjectData.m_restitution, -0.2f);
    ImportedWorld imported(bytes);
    btRigidBody* imported_body = imported.rigid_body("crate");
    ASSERT_NE(imported_body, nullptr);
    EXPECT_EQ(imported_body->getFriction(), 1.5f);
    EXPECT_EQ(imported_body->getRestitution(), -0.2f);
}

TEST(WriterBodies, WorldTransformHasTheBasisVectorsAsColumns) {
    Body body = body_with(SphereParameters{1.0f});
    body.transform = cycled_at(1, -2, 3.5f);
    Bytes bytes = write_scene(scene_with(std::move(body)));
    const btTransform expected = bt_cycled_at(1, -2, 3.5f);
    ParsedFile parsed(bytes);
    const btRigidBodyFloatData* record = parsed.rigid_body("crate");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(same_transform(transform_of(record->m_collisionObjectData.m_worldTransform), expected));
    // Bullet keeps a second transform for interpolating motion. Setting the world transform alone
    // on a finished body would leave this one behind, so both are checked.
    EXPECT_TRUE(same_transform(transform_of(record->m_collisionObjectData.m_interpolationWorldTransform), expected));
    ImportedWorld imported(bytes);
    btRigidBody* imported_body = imported.rigid_body("crate");
    ASSERT_NE(imported_body, nullptr);
    EXPECT_TRUE(same_transform(imported_body->getWorldTransform(), expected));
}

TEST(WriterNames, BodiesTheirShapesAndConstraintsCarryTheirNames) {
    // A space and a two-byte UTF-8 character test that names pass through as plain bytes. The hex
    // escape ends at the t; a digit or a letter from a to f in that place would be read as part of
    // it.
    const std::string crate = "big cr\xc3\xa4te";
    Scene scene;
    insert_body(scene, crate, body_with(SphereParameters{1.0f}));
    Body floor = static_body(BoxParameters{{10, 1, 10}});
    // The offset makes the floor's shape a compound, so the checks below also show that the name
    // sits on the compound, which is the shape the body points to, and not just on its child.
    floor.shape.transform = at(0, -1, 0);
    insert_body(scene, "floor", std::move(floor));
    insert_constraint(scene, "hinge", joint_between(crate, "floor"));
    Bytes bytes = write_scene(scene);
    const std::string text(bytes.begin(), bytes.end());
    // Looks for each name with its terminating zero in the raw bytes, so a name cut short or run
    // together with other text does not count.
    for (const std::string& name : {crate, std::string("floor"), std::string("hinge")})
        EXPECT_NE(text.find(name + '\0'), std::string::npos) << name;

    ParsedFile parsed(bytes);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.file().m_rigidBodies.size(), 2);
    for (const std::string& name : {crate, std::string("floor")}) {
        const btCollisionShapeData* shape = parsed.shape_of(name);
        ASSERT_NE(shape, nullptr);
        EXPECT_TRUE(has_name(shape->m_name, name)) << name;
    }
    EXPECT_NE(parsed.constraint("hinge"), nullptr);

    ImportedWorld imported(bytes);
    btBulletWorldImporter& importer = imported.importer();
    for (const std::string& name : {crate, std::string("floor")}) {
        btRigidBody* body = imported.rigid_body(name);
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(has_name(importer.getNameForPointer(body), name));
        EXPECT_TRUE(has_name(importer.getNameForPointer(body->getCollisionShape()), name));
        // A body and its shape share one name. The importer looks up shapes and bodies separately,
        // so the shared name still leads to the right shape.
        EXPECT_EQ(importer.getCollisionShapeByName(name.c_str()), body->getCollisionShape());
    }
    btTypedConstraint* hinge = imported.constraint("hinge");
    ASSERT_NE(hinge, nullptr);
    EXPECT_TRUE(has_name(importer.getNameForPointer(hinge), "hinge"));
}

// The joint frame arrives in each body's local coordinates.
TEST(WriterConstraints, SixDofFramesInEachBody) {
    // Each expected frame is the inverse of the body's transform applied to the joint's transform.
    // The values are worked out by hand, so the test does not repeat the writer's arithmetic.
    struct Case {
        const char* label;
        Transform body_a;
        Transform body_b;
        Transform joint;
        btTransform frame_a;
        btTransform frame_b;
    };
    // With body A raised to y = 2, a joint at the origin sits at (0, -2, 0) in it. Scaled by 2 and
    // placed at (1, 2, 3), it sees the joint at 0.5 as (0.5 - 1) / 2 = -0.25, then -0.75 and
    // -1.25, and its basis becomes 0.5. A transposed basis in place of the inverse would give 2,
    // so the scaled and sheared cases demand a true inverse.
    const Case cases[] = {
        {"bodies at the origin", at(0, 0, 0), at(0, 0, 0), at(1, 0, 0), bt_at(1, 0, 0), bt_at(1, 0, 0)},
        {"body A raised", at(0, 2, 0), at(0, 0, 0), at(0, 0, 0), bt_at(0, -2, 0), btTransform::getIdentity()},
        {"body A rotated", cycled_at(1, 0, 0), at(0, 0, 0), at(1, 1, 0),
         btTransform(btMatrix3x3(0, 1, 0, 0, 0, 1, 1, 0, 0), btVector3(1, 0, 0)), bt_at(1, 1, 0)},
        {"body A scaled", basis_at(btMatrix3x3(2, 0, 0, 0, 2, 0, 0, 0, 2), 1, 2, 3), at(0, 0, 0), at(0.5f, 0.5f, 0.5f),
         btTransform(btMatrix3x3(0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f), btVector3(-0.25f, -0.75f, -1.25f)),
         bt_at(0.5f, 0.5f, 0.5f)},
        {"body B sheared", at(0, 0, 0), basis_at(btMatrix3x3(1, 1, 0, 0, 1, 0, 0, 0, 1), 0, 0, 1), at(1, 1, 0),
         bt_at(1, 1, 0), btTransform(btMatrix3x3(1, -1, 0, 0, 1, 0, 0, 0, 1), btVector3(0, 1, -1))},
        {"body A scaled, sheared and rotated", basis_at(btMatrix3x3(0, 0, 3, 2, 0.5f, 0, 0, 1, 0), 1, 0, 0),
         at(0, 0, 0), cycled_at(4, 2, 1),
         btTransform(btMatrix3x3(0.5f, -0.25f, 0, 0, 1, 0, 0, 0, 1.0f / 3), btVector3(0.75f, 1, 1)),
         bt_cycled_at(4, 2, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scene scene;
        Body a = body_with(SphereParameters{1.0f});
        a.transform = c.body_a;
        Body b = body_with(SphereParameters{1.0f});
        b.transform = c.body_b;
        insert_body(scene, "a", std::move(a));
        insert_body(scene, "b", std::move(b));
        insert_constraint(scene, "joint", joint_between("a", "b", c.joint));
        Bytes bytes = write_scene(scene);

        ParsedFile parsed(bytes);
        const btTypedConstraintData* record = parsed.constraint("joint");
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->m_objectType, D6_CONSTRAINT_TYPE);
        // The parser has replaced the pointers stored in the file with the addresses of the loaded
        // records, so equal addresses mean that the constraint refers to this very body.
        EXPECT_EQ(static_cast<const void*>(record->m_rbA), parsed.rigid_body("a"));
        EXPECT_EQ(static_cast<const void*>(record->m_rbB), parsed.rigid_body("b"));
        const auto* six_dof = reinterpret_cast<const btGeneric6DofConstraintData*>(record);
        EXPECT_TRUE(same_transform(transform_of(six_dof->m_rbAFrame), c.frame_a));
        EXPECT_TRUE(same_transform(transform_of(six_dof->m_rbBFrame), c.frame_b));
        // Linear limits are measured along the axes of frame A; with 0 here they would follow
        // frame B.
        EXPECT_EQ(six_dof->m_useLinearReferenceFrameA, 1);

        ImportedWorld imported(bytes);
        auto* constraint = dynamic_cast<btGeneric6DofConstraint*>(imported.constraint("joint"));
        ASSERT_NE(constraint, nullptr);
        EXPECT_EQ(&constraint->getRigidBodyA(), imported.rigid_body("a"));
        EXPECT_EQ(&constraint->getRigidBodyB(), imported.rigid_body("b"));
        EXPECT_TRUE(same_transform(constraint->getFrameOffsetA(), c.frame_a));
        EXPECT_TRUE(same_transform(constraint->getFrameOffsetB(), c.frame_b));
        EXPECT_TRUE(constraint->getUseLinearReferenceFrameA());
    }
}

// Degrees become radians, which Bullet folds into -pi..pi.
TEST(WriterConstraints, AngularLimitsInRadiansAndLinearLimitsUnchanged) {
    Scene scene = scene_with(body_with(SphereParameters{1.0f}), "a");
    insert_body(scene, "b", body_with(SphereParameters{1.0f}));
    Constraint constraint = joint_between("a", "b");
    // On x, 270 degrees folds to -90 and 360 to 0, while 180 stays at +pi. On y and z the lower
    // limit ends up above the upper one, which Bullet reads as a free axis; the pair is neither
    // refused nor swapped.
    constraint.angular_limits.lower = {270, 90, 180};
    constraint.angular_limits.upper = {360, -30, 45};
    constraint.linear_limits.lower = {-1, -2.5f, 0};
    constraint.linear_limits.upper = {1, 3.25f, 0.5f};
    insert_constraint(scene, "joint", std::move(constraint));
    Bytes bytes = write_scene(scene);
    // The first two values differ in their last digit on purpose. 270 degrees is folded by
    // subtracting a rounded 2 pi in single precision, which gives -1.5707965, while 90 degrees
    // converts directly to 1.5707964. The comparison is exact, so another order of arithmetic in
    // the writer can fail it.
    const btVector3 angular_lower(-1.5707965f, 1.5707964f, 3.1415927f);
    const btVector3 angular_upper(0.0f, -0.52359879f, 0.78539819f);
    const btVector3 linear_lower(-1, -2.5f, 0);
    const btVector3 linear_upper(1, 3.25f, 0.5f);

    ParsedFile parsed(bytes);
    const auto* record = reinterpret_cast<const btGeneric6DofConstraintData*>(parsed.constraint("joint"));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(exact_vector(vector_of(record->m_angularLowerLimit), angular_lower));
    EXPECT_TRUE(exact_vector(vector_of(record->m_angularUpperLimit), angular_upper));
    EXPECT_TRUE(exact_vector(vector_of(record->m_linearLowerLimit), linear_lower));
    EXPECT_TRUE(exact_vector(vector_of(record->m_linearUpperLimit), linear_upper));

    ImportedWorld imported(bytes);
    auto* six_dof = dynamic_cast<btGeneric6DofConstraint*>(imported.constraint("joint"));
    ASSERT_NE(six_dof, nullptr);
    btVector3 limit;
    six_dof->getAngularLowerLimit(limit);
    EXPECT_TRUE(exact_vector(limit, angular_lower));
    six_dof->getAngularUpperLimit(limit);
    EXPECT_TRUE(exact_vector(limit, angular_upper));
    six_dof->getLinearLowerLimit(limit);
    EXPECT_TRUE(exact_vector(limit, linear_lower));
    six_dof->getLinearUpperLimit(limit);
    EXPECT_TRUE(exact_vector(limit, linear_upper));
}

TEST(WriterConstraints, BothEndsOnOneBody) {
    Scene scene = scene_with(body_with(SphereParameters{1.0f}));
    insert_constraint(scene, "self", joint_between("crate", "crate", at(0, 1, 0)));
    Bytes bytes = write_scene(scene);
    ParsedFile parsed(bytes);
    const btTypedConstraintData* record = parsed.constraint("self");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_objectType, D6_CONSTRAINT_TYPE);
    EXPECT_EQ(static_cast<const void*>(record->m_rbA), parsed.rigid_body("crate"));
    // Both ends have to point to the one body record; the second end is neither left empty nor
    // given a body of its own.
    EXPECT_EQ(record->m_rbB, record->m_rbA);
    ImportedWorld imported(bytes);
    auto* constraint = dynamic_cast<btGeneric6DofConstraint*>(imported.constraint("self"));
    ASSERT_NE(constraint, nullptr);
    EXPECT_EQ(&constraint->getRigidBodyA(), imported.rigid_body("crate"));
    EXPECT_EQ(&constraint->getRigidBodyB(), &constraint->getRigidBodyA());
    EXPECT_TRUE(same_transform(constraint->getFrameOffsetA(), bt_at(0, 1, 0)));
}

// Each scene also holds a body and a constraint that build, so most refusals
// come after Bullet objects were made and put in the world.
Scene anchored_scene() {
    Scene scene = scene_with(body_with(SphereParameters{1.0f}), "anchor");
    insert_constraint(scene, "axle", joint_between("anchor", "anchor"));
    return scene;
}

// Records the sizes it is asked for and gives that memory from a vector.
struct RecordingDestination : ByteDestination {
    // Gets one entry for each call to make_room, so its length is the number of requests.
    std::vector<std::size_t> sizes;
    std::vector<char> bytes;
    unsigned char* make_room(std::size_t size) override {
        sizes.push_back(size);
        // Replaces the earlier contents and may move the memory, so a pointer returned before is
        // no longer valid after another call.
        bytes.assign(size, '\0');
        return reinterpret_cast<unsigned char*>(bytes.data());
    }
};

// A refused scene never asks its destination for memory.
std::string refusal_of(const Scene& scene) {
    RecordingDestination destination;
    std::string error;
    // EXPECT and not ASSERT, because the function has to go on and return the message, which the
    // caller then compares.
    EXPECT_FALSE(write_bullet(scene, destination, error));
    EXPECT_TRUE(destination.sizes.empty()) << error;
    return error;
}

TEST(WriterDestination, AskedOnceForTheWholeFile) {
    const Scene scene = anchored_scene();
    RecordingDestination destination;
    std::string error;
    ASSERT_TRUE(write_bullet(scene, destination, error)) << error;
    Bytes bytes;
    ASSERT_TRUE(write_bullet(scene, bytes, error)) << error;
    // The braces make a list of one element, so this checks both that there was a single request
    // and that it was for exactly the size of the finished file. The writer therefore has to know
    // the full size, trailer included, before it asks.
    EXPECT_EQ(destination.sizes, std::vector<std::size_t>{bytes.size()});
    // The two outputs come from separate calls, so this also requires the same scene to give the
    // same bytes each time.
    EXPECT_EQ(destination.bytes, bytes);
}

TEST(WriterErrors, RefusedBodiesNameTheProblem) {
    struct Case {
        const char* name;
        Body body;
        const char* message;
    };
    const Case cases[] = {
        {"floor", body_with(SphereParameters{1.0f}, BodyType::static_, 0.5f),
         "Rigid body floor is static, but has non-zero mass 0.500000, mass"},
        {"crate", body_with(SphereParameters{1.0f}, BodyType::dynamic, 0.0f),
         "Rigid body crate is dynamic, but has zero mass"},
        {"crate", body_with(SphereParameters{1.0f}, BodyType::dynamic, -0.0f),
         "Rigid body crate is dynamic, but has zero mass"},
        {"crate", body_with(SphereParameters{1.0f}, BodyType::dynamic, -1.0f),
         "Rigid body crate is dynamic, but has negative mass -1.000000"},
        {"crate", body_with(NoShape{}), "Rigid body crate has no collision shape"},
        {"pad", body_with(quad_mesh({0, 1, 2}), BodyType::kinematic, 0.0f),
         "Rigid body pad has mesh collision shape, but is not static"},
        {"pad", body_with(quad_mesh({0, 1, 2}), BodyType::dynamic, 1.0f),
         "Rigid body pad has mesh collision shape, but is not static"},
        {"floor", static_body(quad_mesh({0, 1})), "Rigid body floor has mesh collision shape without triangles"},
        {"floor", static_body(quad_mesh({})), "Rigid body floor has mesh collision shape without triangles"},
        {"floor", static_body(quad_mesh({0, 1, 2, 3, 9, 12, 13})),
         "Rigid body floor has mesh index 9, but only 4 vertices"},
        {"floor", static_body(quad_mesh({4, 1, 2})), "Rigid body floor has mesh index 4, but only 4 vertices"},
        {"", body_with(SphereParameters{1.0f}), "Rigid body with an empty name is not supported"},
    };
    for (const Case& c : cases) {
        Scene scene = anchored_scene();
        insert_body(scene, c.name, Body(c.body));
        EXPECT_EQ(refusal_of(scene), c.message);
    }
}

TEST(WriterErrors, RefusedConstraintsNameTheProblem) {
    struct Case {
        const char* name;
        const char* body_a;
        const char* body_b;
        const char* message;
    };
    // The unknown name is reported for either end. An empty body name is treated as unknown too,
    // not as a joint to the fixed world.
    const Case cases[] = {
        {"hinge", "anchor", "nowhere", "Constraint hinge: unknown body 'nowhere'"},
        {"hinge", "nowhere", "anchor", "Constraint hinge: unknown body 'nowhere'"},
        {"hinge", "anchor", "", "Constraint hinge: unknown body ''"},
        {"", "anchor", "anchor", "Constraint with an empty name is not supported"},
    };
    for (const Case& c : cases) {
        Scene scene = anchored_scene();
        insert_constraint(scene, c.name, joint_between(c.body_a, c.body_b));
        EXPECT_EQ(refusal_of(scene), c.message);
    }
}

// A basis of rank two flattens the body: no frame in it maps to the joint.
TEST(WriterErrors, BodyWithASingularBasisTakesNoConstraint) {
    // The flat body is tried at both ends, because each end needs its own inverse, and the message
    // has to name the flat body and not the sound one.
    for (const char* flat_end : {"a", "b"}) {
        SCOPED_TRACE(flat_end);
        Scene scene = anchored_scene();
        Body flat = body_with(SphereParameters{1.0f});
        // By columns, local x is (1, 0, 0) and local y (2, 0, 0): two parallel axes, neither of
        // them zero. The determinant is 0, but a check that looked only for axes of zero length
        // would miss it.
        flat.transform = basis_at(btMatrix3x3(1, 2, 0, 0, 0, 0, 0, 0, 1), 0, 0, 0);
        insert_body(scene, "flat", std::move(flat));
        // Compared as a std::string, since == on two character pointers would compare addresses
        // and not text.
        const bool flat_is_a = std::string(flat_end) == "a";
        insert_constraint(scene, "hinge", joint_between(flat_is_a ? "flat" : "anchor", flat_is_a ? "anchor" : "flat"));
        EXPECT_EQ(refusal_of(scene), "Constraint hinge: body 'flat' has a singular basis");
    }
}

}  // namespace
}  // namespace morvex

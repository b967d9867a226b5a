// Rigid body and constraint records built in memory, as the loader would
// present them, with the pointers that count as the loader's blocks listed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "bullet_reading/scene_decoding.h"
#include "scene/format_text.h"
#include "loader_test_blocks.h"

namespace morvex {
namespace {

// Builds body and constraint records by hand and checks what record_name, decode_body and
// decode_constraint make of them. A fixture first fills a valid set of records and lists their
// addresses in a block table, then each test changes a field or a block and decodes again. A
// pointer in a record counts when the table lists its target with a fitting type and size, so a
// set but unlisted pointer stands for one the loader could not resolve. The table refers to the
// fixture's own members, so later changes to a record show without listing it again. Failures are
// told by their message text.
btTransformFloatData serialized(const btTransform& transform) {
    btTransformFloatData data;
    transform.serializeFloat(data);
    return data;
}

// The three-argument btVector3 sets its fourth component to zero, so all four floats of the record
// are written.
void set_vector(btVector3FloatData& data, float x, float y, float z) {
    btVector3(x, y, z).serializeFloat(data);
}



// The tolerance absorbs the rounding of quarter turns, whose sines and cosines come from
// SIMD_HALF_PI and are not exactly 0 and 1.
void expect_vec3(const Vec3& actual, float x, float y, float z) {
    EXPECT_NEAR(actual.x, x, 1e-6f);
    EXPECT_NEAR(actual.y, y, 1e-6f);
    EXPECT_NEAR(actual.z, z, 1e-6f);
}

// The name of a record listed as a block at its address.
template <typename Record>
std::string name_in(LoaderBlocks& blocks, const Record& record) {
    return record_name(blocks, block_at(blocks, &record), record);
}

struct Records : ::testing::Test {
    LoaderBlocks blocks;
    btConvexInternalShapeData sphere{};
    btRigidBodyFloatData body_record{};
    std::string error;

    void SetUp() override {
        sphere.m_collisionShapeData.m_shapeType = SPHERE_SHAPE_PROXYTYPE;
        // Bullet keeps a sphere's radius in the x dimension; with a scaling of 1 it decodes to
        // 0.5.
        set_vector(sphere.m_implicitShapeDimensions, 0.5f, 0.0f, 0.0f);
        set_vector(sphere.m_localScaling, 1.0f, 1.0f, 1.0f);
        // Without this entry the body's shape pointer is unresolved and decoding fails with "has
        // no collision shape".
        add_records(blocks, &sphere, "btConvexInternalShapeData");
        btCollisionObjectFloatData& object = body_record.m_collisionObjectData;
        object.m_collisionShape = &sphere;
        object.m_worldTransform = serialized(btTransform::getIdentity());
        object.m_friction = 0.5f;
        object.m_restitution = 0.25f;
        body_record.m_inverseMass = 0.5f;
    }
    // The 2 and the name appear in messages as "crate (#2)"; the name is passed in here, not read
    // from the record.
    bool decode(Body& body) { return decode_body(DecodeContext{blocks, 2, "crate"}, body_record, body, error); }
};

TEST_F(Records, NamesComeFromResolvedTextOrTheRecordsAddress) {
    char name[] = "cr\xc3\xa4te";
    char empty[] = "";
    btCollisionObjectFloatData& object = body_record.m_collisionObjectData;
    add_block(blocks, &body_record, {"btRigidBodyFloatData", sizeof body_record, 0x0000004200000042});
    EXPECT_EQ(name_in(blocks, body_record), "unnamed-0x4200000042") << "the old pointer, all its bits";

    object.m_name = name;
    EXPECT_EQ(name_in(blocks, body_record), "") << "an unresolved name pointer reads as the empty name";
    add_text(blocks, name);
    EXPECT_EQ(name_in(blocks, body_record), "cr\xc3\xa4te");
    object.m_name = empty;
    add_text(blocks, empty);
    EXPECT_EQ(name_in(blocks, body_record), "");

    btTypedConstraintData constraint{};
    add_block(blocks, &constraint, {"btGeneric6DofConstraintData", sizeof constraint, 0x1c});
    EXPECT_EQ(name_in(blocks, constraint), "unnamed-0x1c");
    constraint.m_name = name;
    EXPECT_EQ(name_in(blocks, constraint), "cr\xc3\xa4te");
}

// Mass is the reciprocal of the inverse mass, or 0 when that is 0: 0.5 gives 2. The kinematic flag
// decides the type whatever the mass; otherwise a zero inverse mass means static and anything else
// dynamic. The static flag changes nothing: with 0.5 the body stays dynamic. NaN is not equal to
// zero, so it counts as dynamic and the mass stays NaN.
TEST_F(Records, MassAndTypeFollowInverseMassAndKinematicFlag) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float inverse_mass;
        int flags;
        float mass;
        BodyType type;
    };
    const Case cases[] = {
        {0.5f, 0, 2.0f, BodyType::dynamic},
        {0.0f, 0, 0.0f, BodyType::static_},
        {0.0f, btCollisionObject::CF_KINEMATIC_OBJECT, 0.0f, BodyType::kinematic},
        {2.0f, btCollisionObject::CF_KINEMATIC_OBJECT, 0.5f, BodyType::kinematic},
        {0.0f, btCollisionObject::CF_STATIC_OBJECT, 0.0f, BodyType::static_},
        {0.5f, btCollisionObject::CF_STATIC_OBJECT, 2.0f, BodyType::dynamic},
        {nan, 0, nan, BodyType::dynamic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inverse_mass << " flags " << c.flags);
        body_record.m_inverseMass = c.inverse_mass;
        body_record.m_collisionObjectData.m_collisionFlags = c.flags;
        Body body;
        ASSERT_TRUE(decode(body)) << error;
        // NaN is unequal to itself, so EXPECT_EQ could not accept it.
        if (std::isnan(c.mass))
            EXPECT_TRUE(std::isnan(body.mass));
        else
            EXPECT_EQ(body.mass, c.mass);
        EXPECT_EQ(body.type, c.type);
    }
}

// Both fields take the same input in each case. NaN has to end as 0, which a clamp made of plain
// comparisons can miss, since every ordered comparison with NaN is false.
TEST_F(Records, FrictionAndRestitutionAreClampedToTheUnitRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float cases[][2] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {nan, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {-0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        body_record.m_collisionObjectData.m_friction = c[0];
        body_record.m_collisionObjectData.m_restitution = c[0];
        Body body;
        ASSERT_TRUE(decode(body)) << error;
        EXPECT_EQ(body.friction, c[1]);
        EXPECT_EQ(body.restitution, c[1]);
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check for the last
        // case.
        EXPECT_FALSE(std::signbit(body.friction));
    }
}

// A quarter turn about z carries x to y and y to -x. Bullet's matrix holds these images as
// columns, so its first row is (0, -1, 0); the decoded basis holds them as rows and is the
// transpose.
TEST_F(Records, BodyTransformRowsAreTheLocalAxes) {
    body_record.m_collisionObjectData.m_worldTransform =
        serialized(btTransform(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(1, 2, 3)));
    Body body;
    ASSERT_TRUE(decode(body)) << error;
    expect_vec3(body.transform.translation, 1.0f, 2.0f, 3.0f);
    expect_vec3(body.transform.basis[0], 0.0f, 1.0f, 0.0f);
    expect_vec3(body.transform.basis[1], -1.0f, 0.0f, 0.0f);
    expect_vec3(body.transform.basis[2], 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(std::get<SphereParameters>(body.shape.parameters).radius, 0.5f);
}

TEST_F(Records, BodyWithoutShapeRecordFails) {
    Body body;
    // The pointer in the body stays set; just its block goes.
    remove_block(blocks, &sphere);
    EXPECT_FALSE(decode(body));
    EXPECT_EQ(error, "Body crate (#2) has no collision shape");
    body_record.m_collisionObjectData.m_collisionShape = nullptr;
    // Cleared so that the second message cannot be the one left from the first failure.
    error.clear();
    EXPECT_FALSE(decode(body));
    EXPECT_EQ(error, "Body crate (#2) has no collision shape");
}

struct ConstraintRecords : Records {
    char name_a[6] = "crate";
    btRigidBodyFloatData body_b{};
    btGeneric6DofConstraintData record{};

    void SetUp() override {
        // The base has to run first: it sets the body's world transform to identity and would undo
        // the one set below.
        Records::SetUp();
        body_record.m_collisionObjectData.m_name = name_a;
        body_record.m_collisionObjectData.m_worldTransform =
            serialized(btTransform(btQuaternion::getIdentity(), btVector3(1, 0, 0)));
        add_text(blocks, name_a);
        add_records(blocks, &body_record, "btRigidBodyFloatData");
        add_records(blocks, &body_b, "btRigidBodyFloatData");
        record.m_typeConstraintData.m_objectType = D6_CONSTRAINT_TYPE;
        record.m_typeConstraintData.m_rbA = &body_record;
        record.m_typeConstraintData.m_rbB = &body_b;
        record.m_rbAFrame = serialized(btTransform(btQuaternion::getIdentity(), btVector3(0, 2, 0)));
        // The B frame takes no part in the joint frame; if it did, the fives would show in the
        // expected translation.
        record.m_rbBFrame = serialized(btTransform(btQuaternion::getIdentity(), btVector3(5, 5, 5)));
    }
    bool decode(Constraint& constraint) {
        return decode_constraint(DecodeContext{blocks, 4, "hinge"}, record, constraint, error);
    }
};

TEST_F(ConstraintRecords, JointFrameIsBodyAsTransformTimesItsFrame) {
    Constraint constraint;
    ASSERT_TRUE(decode(constraint)) << error;
    expect_vec3(constraint.transform.translation, 1.0f, 2.0f, 0.0f);
    expect_vec3(constraint.transform.basis[0], 1.0f, 0.0f, 0.0f);
    expect_vec3(constraint.transform.basis[1], 0.0f, 1.0f, 0.0f);

    // The frame's offset (0, 2, 0) turns to (-2, 0, 0) and moves by (1, 0, 0) to (-1, 0, 0).
    // Multiplying in the other order would give (1, 2, 0). The frame's own turn takes y to z and z
    // to -y, and the body's turn then takes -y to x, hence the third axis.
    body_record.m_collisionObjectData.m_worldTransform =
        serialized(btTransform(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(1, 0, 0)));
    record.m_rbAFrame = serialized(btTransform(btQuaternion(btVector3(1, 0, 0), SIMD_HALF_PI), btVector3(0, 2, 0)));
    ASSERT_TRUE(decode(constraint)) << error;
    expect_vec3(constraint.transform.translation, -1.0f, 0.0f, 0.0f);
    expect_vec3(constraint.transform.basis[0], 0.0f, 1.0f, 0.0f);
    expect_vec3(constraint.transform.basis[1], 0.0f, 0.0f, 1.0f);
    expect_vec3(constraint.transform.basis[2], 1.0f, 0.0f, 0.0f);
}

TEST_F(ConstraintRecords, NamesLimitsAndDegrees) {
    set_vector(record.m_linearUpperLimit, 0.1f, 0.2f, 0.3f);
    set_vector(record.m_linearLowerLimit, -0.1f, -0.2f, -0.3f);
    set_vector(record.m_angularUpperLimit, SIMD_PI, 0.0f, 1.0f);
    set_vector(record.m_angularLowerLimit, -SIMD_HALF_PI, -0.0f, -1.0f);
    Constraint constraint;
    ASSERT_TRUE(decode(constraint)) << error;
    EXPECT_EQ(constraint.body_a_name, "crate");
    EXPECT_EQ(constraint.body_b_name,
              format_text("unnamed-0x%llx", static_cast<unsigned long long>(old_pointer_of(&body_b))));
    EXPECT_EQ(constraint.body_b_name, name_in(blocks, body_b));
    EXPECT_EQ(constraint.linear_limits.upper.z, 0.3f);
    EXPECT_EQ(constraint.linear_limits.lower.y, -0.2f);
    EXPECT_EQ(constraint.angular_limits.upper.x, 180.0f);
    EXPECT_EQ(constraint.angular_limits.upper.z, RADIANS_TO_DEGREES);
    EXPECT_EQ(constraint.angular_limits.lower.x, -90.0f);
    EXPECT_EQ(constraint.angular_limits.lower.z, -RADIANS_TO_DEGREES);
}

// A null pointer and an unlisted one fail alike. With neither body present, A is the one reported.
TEST_F(ConstraintRecords, MissingBodiesFail) {
    struct Case {
        bool a;
        bool a_block;
        bool b;
        bool b_block;
        std::string message;
    };
    const std::string no_a = "Constraint hinge (#4) does not have body A specified";
    const std::string no_b = "Constraint hinge (#4) does not have body B specified";
    const Case cases[] = {
        {false, false, true, true, no_a}, {true, false, true, true, no_a},   {false, false, false, false, no_a},
        {true, true, false, false, no_b}, {true, true, true, false, no_b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        record.m_typeConstraintData.m_rbA = c.a ? &body_record : nullptr;
        record.m_typeConstraintData.m_rbB = c.b ? &body_b : nullptr;
        blocks = LoaderBlocks();
        add_text(blocks, name_a);
        if (c.a_block) add_records(blocks, &body_record, "btRigidBodyFloatData");
        if (c.b_block) add_records(blocks, &body_b, "btRigidBodyFloatData");
        Constraint constraint;
        EXPECT_FALSE(decode(constraint));
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(Records, NamesAreTextBlocksReadUpToTheirEnd) {
    char unterminated[5] = {'c', 'r', 'a', 't', 'e'};
    btCollisionObjectFloatData& object = body_record.m_collisionObjectData;
    object.m_name = unterminated;
    add_records(blocks, &body_record, "btRigidBodyFloatData");
    add_block(blocks, unterminated, {"", 3});
    EXPECT_EQ(name_in(blocks, body_record), "cra");
    add_block(blocks, unterminated, {"btVector3FloatData", sizeof unterminated});
    EXPECT_EQ(name_in(blocks, body_record), "") << "a record is no name";
}

TEST_F(Records, ShapePointerMustLeadToTheShapeRecordOfItsType) {
    const std::string message = "Body crate (#2) has no collision shape";
    for (const LoaderChunk& block : {LoaderChunk{"btCapsuleShapeData", sizeof sphere}, LoaderChunk{"", sizeof sphere},
                                     LoaderChunk{"btConvexInternalShapeData", 12}}) {
        SCOPED_TRACE(std::string(block.type));
        add_block(blocks, &sphere, block);
        Body body;
        EXPECT_FALSE(decode(body));
        EXPECT_EQ(error, message);
    }
}

TEST_F(ConstraintRecords, BodiesMustBeRigidBodyRecords) {
    const std::string no_a = "Constraint hinge (#4) does not have body A specified";
    const std::string no_b = "Constraint hinge (#4) does not have body B specified";
    add_block(blocks, &body_record, {"btCollisionObjectFloatData", sizeof body_record});
    Constraint constraint;
    EXPECT_FALSE(decode(constraint));
    EXPECT_EQ(error, no_a);
    // Body A is made valid again so that decoding gets as far as body B, whose block is four bytes
    // short.
    add_records(blocks, &body_record, "btRigidBodyFloatData");
    add_block(blocks, &body_b, {"btRigidBodyFloatData", sizeof body_b - 4});
    EXPECT_FALSE(decode(constraint));
    EXPECT_EQ(error, no_b);
}

}  // namespace
}  // namespace morvex

// physics-02 round trips of every kind of constraint Bullet's serializer
// writes: Bullet's importer rebuilds the same constraints from the file
// written again, their records read back equal, and the worlds step alike.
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

Scene read_as_physics_02(const std::vector<char>& data) {
    ReadingReport report;
    return read_as_physics_02(data, report);
}

btTransform frame(const btVector3& axis, btScalar angle, const btVector3& origin) {
    return btTransform(btQuaternion(axis, angle), origin);
}

// Four boxes on a ground, joined by each kind with values that are not
// Bullet's defaults, frames that do not meet, and one of each kind the
// importer rebuilds with one body attached to the world.
void fill_joints(SerializedWorld& source) {
    source.world().setGravity(btVector3(0, -9.81f, 0));
    auto box = [] { return std::make_unique<btBoxShape>(btVector3(0.3f, 0.2f, 0.25f)); };
    btRigidBody& a = source.add_body("a", box(), 1.0f, btVector3(0, 2, 0));
    btRigidBody& b = source.add_body("b", box(), 2.0f, btVector3(1.1f, 2.3f, 0.2f));
    btRigidBody& c = source.add_body("c", box(), 1.5f, btVector3(-1.2f, 3, 0.1f));
    btRigidBody& d = source.add_body("d", box(), 0.5f, btVector3(0.3f, 4, -1));
    source.add_body("ground", std::make_unique<btBoxShape>(btVector3(10, 0.5f, 10)), 0.0f, btVector3(0, -0.5f, 0));
    a.setAngularVelocity(btVector3(0.4f, 1.2f, -0.3f));
    d.setLinearVelocity(btVector3(1.0f, 0, 0.5f));

    auto hinge = std::make_unique<btHingeConstraint>(a, b, frame(btVector3(0, 1, 0), 0.3f, btVector3(0.5f, 0.1f, 0)),
                                                     frame(btVector3(1, 0, 0), -0.2f, btVector3(-0.45f, 0, 0.05f)),
                                                     true);
    hinge->setLimit(-1.97028601f, -0.703920603f, 0.8f, 0.25f, 0.9f);  // bounds that setting them again moves
    hinge->enableAngularMotor(true, 1.5f, 2.0f);
    hinge->setBreakingImpulseThreshold(50.0f);
    source.add_constraint("hinge", std::move(hinge), false);
    auto world_hinge = std::make_unique<btHingeConstraint>(c, frame(btVector3(0, 0, 1), 0.4f, btVector3(0, 0.3f, 0)));
    world_hinge->setLimit(-1.44485295f, -0.900980949f);
    world_hinge->setAngularOnly(true);
    world_hinge->enableAngularMotor(false, -0.5f, 0.75f);
    source.add_constraint("world hinge", std::move(world_hinge), true);

    source.add_constraint("ball", std::make_unique<btPoint2PointConstraint>(a, c, btVector3(-0.4f, 0.2f, 0.1f),
                                                                            btVector3(0.35f, -0.25f, 0)),
                          true);
    source.add_constraint("world ball", std::make_unique<btPoint2PointConstraint>(d, btVector3(0.1f, 0.3f, 0)), true);

    auto slider = std::make_unique<btSliderConstraint>(b, d, frame(btVector3(0, 0, 1), 0.5f, btVector3(0, 0.2f, 0)),
                                                       frame(btVector3(0, 0, 1), 0.2f, btVector3(0.1f, -0.2f, 0)),
                                                       false);
    slider->setLowerLinLimit(-0.5f);
    slider->setUpperLinLimit(0.6f);
    slider->setLowerAngLimit(-0.2f);
    slider->setUpperAngLimit(0.35f);
    slider->setUseFrameOffset(false);
    slider->setEnabled(false);
    source.add_constraint("slider", std::move(slider), true);
    auto world_slider = std::make_unique<btSliderConstraint>(d, frame(btVector3(1, 0, 0), 0.1f, btVector3(0, 0, 0.2f)),
                                                             true);
    world_slider->setLowerLinLimit(-1.0f);
    world_slider->setUpperLinLimit(1.0f);
    source.add_constraint("world slider", std::move(world_slider), true);

    auto cone = std::make_unique<btConeTwistConstraint>(a, d, frame(btVector3(0, 1, 0), 0.1f, btVector3(0, 0.3f, 0)),
                                                        frame(btVector3(1, 0, 0), 0.3f, btVector3(0.1f, -0.3f, 0)));
    cone->setLimit(0.5f, 0.35f, 0.25f, 0.7f, 0.2f, 0.8f);
    cone->setDamping(0.05f);
    cone->setOverrideNumSolverIterations(20);
    source.add_constraint("cone", std::move(cone), false);
    auto world_cone = std::make_unique<btConeTwistConstraint>(b, frame(btVector3(0, 0, 1), 0.2f, btVector3(0, 0.3f, 0)));
    world_cone->setLimit(0.4f, 0.4f, 0.1f);
    source.add_constraint("world cone", std::move(world_cone), true);

    auto six_dof = std::make_unique<btGeneric6DofConstraint>(
        b, c, frame(btVector3(0, 1, 0), 0.6f, btVector3(-0.5f, 0.1f, 0)),
        frame(btVector3(0, 0, 1), -0.4f, btVector3(0.6f, 0, 0.1f)), false);
    six_dof->setLinearLowerLimit(btVector3(-0.1f, 0, -0.2f));
    six_dof->setLinearUpperLimit(btVector3(0.1f, 0, 0.3f));
    six_dof->setAngularLowerLimit(btVector3(-0.5f, -0.25f, 0));
    six_dof->setAngularUpperLimit(btVector3(0.5f, 0.3f, 0.1f));
    six_dof->setUseFrameOffset(false);
    six_dof->setBreakingImpulseThreshold(12.5f);
    six_dof->setOverrideNumSolverIterations(30);
    source.add_constraint("6dof", std::move(six_dof), true);
    auto world_six_dof = std::make_unique<btGeneric6DofConstraint>(
        a, frame(btVector3(1, 0, 0), 0.2f, btVector3(0, 0.4f, 0)), true);
    world_six_dof->setLinearLowerLimit(btVector3(-2, -2, -2));
    world_six_dof->setLinearUpperLimit(btVector3(2, 2, 2));
    world_six_dof->setAngularLowerLimit(btVector3(-1, 0, 0));
    source.add_constraint("world 6dof", std::move(world_six_dof), true);
}

void expect_same_transform(const btTransform& expected, const btTransform& actual, const std::string& what) {
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(expected.getBasis()[row][column], actual.getBasis()[row][column]) << what;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(expected.getOrigin()[i], actual.getOrigin()[i]) << what;
}

// Both frames in the world, as the constraint places them.
void expect_same_frames(const btTypedConstraint& expected, const btTypedConstraint& actual, const btTransform& a,
                        const btTransform& b, const btTransform& actual_a, const btTransform& actual_b,
                        const std::string& what) {
    expect_same_transform(expected.getRigidBodyA().getWorldTransform() * a,
                          actual.getRigidBodyA().getWorldTransform() * actual_a, what + " frame A");
    expect_same_transform(expected.getRigidBodyB().getWorldTransform() * b,
                          actual.getRigidBodyB().getWorldTransform() * actual_b, what + " frame B");
}

void expect_same_vector(const btVector3& expected, const btVector3& actual, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(expected[i], actual[i]) << what << " [" << i << "]";
}

void expect_same_kind(btHingeConstraint& e, btHingeConstraint& a, const std::string& what) {
    expect_same_frames(e, a, e.getAFrame(), e.getBFrame(), a.getAFrame(), a.getBFrame(), what);
    EXPECT_EQ(e.getLowerLimit(), a.getLowerLimit()) << what;
    EXPECT_EQ(e.getUpperLimit(), a.getUpperLimit()) << what;
    EXPECT_EQ(e.getLimitSoftness(), a.getLimitSoftness()) << what;
    EXPECT_EQ(e.getLimitBiasFactor(), a.getLimitBiasFactor()) << what;
    EXPECT_EQ(e.getLimitRelaxationFactor(), a.getLimitRelaxationFactor()) << what;
    EXPECT_EQ(e.getEnableAngularMotor(), a.getEnableAngularMotor()) << what;
    EXPECT_EQ(e.getMotorTargetVelocity(), a.getMotorTargetVelocity()) << what;
    EXPECT_EQ(e.getMaxMotorImpulse(), a.getMaxMotorImpulse()) << what;
    EXPECT_EQ(e.getAngularOnly(), a.getAngularOnly()) << what;
    EXPECT_EQ(e.getUseReferenceFrameA(), a.getUseReferenceFrameA()) << what;
}

void expect_same_kind(btPoint2PointConstraint& e, btPoint2PointConstraint& a, const std::string& what) {
    expect_same_vector(e.getPivotInA(), a.getPivotInA(), what + " pivot A");
    expect_same_vector(e.getPivotInB(), a.getPivotInB(), what + " pivot B");
}

void expect_same_kind(btSliderConstraint& e, btSliderConstraint& a, const std::string& what) {
    expect_same_frames(e, a, e.getFrameOffsetA(), e.getFrameOffsetB(), a.getFrameOffsetA(), a.getFrameOffsetB(), what);
    EXPECT_EQ(e.getLowerLinLimit(), a.getLowerLinLimit()) << what;
    EXPECT_EQ(e.getUpperLinLimit(), a.getUpperLinLimit()) << what;
    EXPECT_EQ(e.getLowerAngLimit(), a.getLowerAngLimit()) << what;
    EXPECT_EQ(e.getUpperAngLimit(), a.getUpperAngLimit()) << what;
    EXPECT_EQ(e.getUseLinearReferenceFrameA(), a.getUseLinearReferenceFrameA()) << what;
    EXPECT_EQ(e.getUseFrameOffset(), a.getUseFrameOffset()) << what;
}

void expect_same_kind(btConeTwistConstraint& e, btConeTwistConstraint& a, const std::string& what) {
    expect_same_frames(e, a, e.getAFrame(), e.getBFrame(), a.getAFrame(), a.getBFrame(), what);
    EXPECT_EQ(e.getSwingSpan1(), a.getSwingSpan1()) << what;
    EXPECT_EQ(e.getSwingSpan2(), a.getSwingSpan2()) << what;
    EXPECT_EQ(e.getTwistSpan(), a.getTwistSpan()) << what;
    EXPECT_EQ(e.getLimitSoftness(), a.getLimitSoftness()) << what;
    EXPECT_EQ(e.getBiasFactor(), a.getBiasFactor()) << what;
    EXPECT_EQ(e.getRelaxationFactor(), a.getRelaxationFactor()) << what;
    EXPECT_EQ(e.getDamping(), a.getDamping()) << what;
}

void expect_same_kind(btGeneric6DofConstraint& e, btGeneric6DofConstraint& a, const std::string& what) {
    expect_same_frames(e, a, e.getFrameOffsetA(), e.getFrameOffsetB(), a.getFrameOffsetA(), a.getFrameOffsetB(), what);
    btVector3 expected, actual;
    e.getLinearLowerLimit(expected);
    a.getLinearLowerLimit(actual);
    expect_same_vector(expected, actual, what + " linear lower");
    e.getLinearUpperLimit(expected);
    a.getLinearUpperLimit(actual);
    expect_same_vector(expected, actual, what + " linear upper");
    e.getAngularLowerLimit(expected);
    a.getAngularLowerLimit(actual);
    expect_same_vector(expected, actual, what + " angular lower");
    e.getAngularUpperLimit(expected);
    a.getAngularUpperLimit(actual);
    expect_same_vector(expected, actual, what + " angular upper");
    EXPECT_EQ(e.getUseLinearReferenceFrameA(), a.getUseLinearReferenceFrameA()) << what;
}

template <typename Kind>
void expect_same_as(btTypedConstraint& expected, btTypedConstraint& actual, const std::string& what) {
    expect_same_kind(static_cast<Kind&>(expected), static_cast<Kind&>(actual), what);
}

// Every value the importer sets on each constraint, and its name.
void expect_same_constraints(ImportedDefaultWorld& expected, ImportedDefaultWorld& actual, int count) {
    ASSERT_EQ(expected.importer().getNumConstraints(), count);
    ASSERT_EQ(actual.importer().getNumConstraints(), count);
    for (int i = 0; i < count; ++i) {
        const std::string what = expected.constraint_name(i);
        btTypedConstraint& e = expected.constraint(i);
        btTypedConstraint& a = actual.constraint(i);
        EXPECT_EQ(actual.constraint_name(i), what);
        ASSERT_EQ(e.getConstraintType(), a.getConstraintType()) << what;
        EXPECT_EQ(e.isEnabled(), a.isEnabled()) << what;
        EXPECT_EQ(e.getBreakingImpulseThreshold(), a.getBreakingImpulseThreshold()) << what;
        EXPECT_EQ(e.getOverrideNumSolverIterations(), a.getOverrideNumSolverIterations()) << what;
        switch (e.getConstraintType()) {
        case HINGE_CONSTRAINT_TYPE:
            expect_same_as<btHingeConstraint>(e, a, what);
            break;
        case POINT2POINT_CONSTRAINT_TYPE:
            expect_same_as<btPoint2PointConstraint>(e, a, what);
            break;
        case SLIDER_CONSTRAINT_TYPE:
            expect_same_as<btSliderConstraint>(e, a, what);
            break;
        case CONETWIST_CONSTRAINT_TYPE:
            expect_same_as<btConeTwistConstraint>(e, a, what);
            break;
        case D6_CONSTRAINT_TYPE:
            expect_same_as<btGeneric6DofConstraint>(e, a, what);
            break;
        default:
            ADD_FAILURE() << what << " of type " << e.getConstraintType();
        }
    }
}

// The bytes of each record after its three pointers (bodies and name), read
// back by Bullet's parser: every field the record holds.
std::vector<std::vector<char>> constraint_records(std::vector<char> data) {
    bParse::btBulletFile file(data.data(), static_cast<int>(data.size()));
    file.parse(false);
    std::vector<std::vector<char>> records;
    for (int i = 0; i < file.m_constraints.size(); ++i) {
        const char* record = reinterpret_cast<const char*>(file.m_constraints[i]);
        const auto* head = reinterpret_cast<const btTypedConstraintFloatData*>(record);
        std::size_t size = 0;
        switch (head->m_objectType) {
        case HINGE_CONSTRAINT_TYPE:
            size = sizeof(btHingeConstraintFloatData);
            break;
        case POINT2POINT_CONSTRAINT_TYPE:
            size = sizeof(btPoint2PointConstraintFloatData);
            break;
        case SLIDER_CONSTRAINT_TYPE:
            size = sizeof(btSliderConstraintData);
            break;
        case CONETWIST_CONSTRAINT_TYPE:
            size = offsetof(btConeTwistConstraintData, m_pad);
            break;
        case D6_CONSTRAINT_TYPE:
            size = sizeof(btGeneric6DofConstraintData);
            break;
        }
        const std::size_t start = offsetof(btTypedConstraintFloatData, m_objectType);
        records.emplace_back(record + start, record + size);
    }
    return records;
}

void expect_same_steps(ImportedDefaultWorld& expected, ImportedDefaultWorld& actual) {
    expected.step(2.0);
    actual.step(2.0);
    for (int i = 0; i < expected.importer().getNumRigidBodies(); ++i) {
        const btVector3 apart =
            expected.body(i).getWorldTransform().getOrigin() - actual.body(i).getWorldTransform().getOrigin();
        EXPECT_LE(apart.length(), 1e-6) << expected.name(i);
    }
}

TEST(ConstraintRoundTrip, BulletsImporterRebuildsEveryKindTheSame) {
    SerializedWorld source;
    fill_joints(source);
    const std::vector<char> data = source.serialized();
    const Scene scene = read_as_physics_02(data);
    ASSERT_EQ(scene.constraints.size(), 10u);
    const std::vector<char> written = written_data(scene);
    EXPECT_EQ(constraint_records(data), constraint_records(written));
    ImportedDefaultWorld expected(data);
    ImportedDefaultWorld actual(written);
    ASSERT_TRUE(expected.loaded());
    ASSERT_TRUE(actual.loaded());
    expect_same_constraints(expected, actual, 10);
    expect_same_steps(expected, actual);
}

TEST(ConstraintRoundTrip, ReadsEachKindInBulletsOwnTerms) {
    SerializedWorld source;
    fill_joints(source);
    const Scene scene = read_as_physics_02(source.serialized());
    const Constraint& hinge = scene.constraints.at("hinge");
    ASSERT_EQ(constraint_type(hinge.record), ConstraintType::hinge);
    const auto& fields = std::get<HingeFields>(hinge.record.fields);
    EXPECT_NEAR(degrees_to_radians(fields.lower_limit), -1.97028601f, 1e-6f);
    EXPECT_TRUE(fields.enable_angular_motor);
    EXPECT_EQ(fields.max_motor_impulse, 2.0f);
    EXPECT_FALSE(hinge.record.state.disable_collisions);
    EXPECT_EQ(hinge.record.state.breaking_impulse_threshold, 50.0f);
    const Constraint& world_hinge = scene.constraints.at("world hinge");
    EXPECT_TRUE(world_hinge.record.has_body_a);
    EXPECT_FALSE(world_hinge.record.has_body_b);
    EXPECT_EQ(world_hinge.body_a_name, "c");
    const Constraint& world_slider = scene.constraints.at("world slider");
    EXPECT_FALSE(world_slider.record.has_body_a);
    EXPECT_EQ(world_slider.body_b_name, "d");
    EXPECT_FALSE(scene.constraints.at("slider").record.state.enabled);
    EXPECT_EQ(scene.constraints.at("cone").record.state.solver_iterations, 20);
    const Constraint& ball = scene.constraints.at("ball");
    EXPECT_EQ(ball.record.frame_in_b.translation.y, -0.25f);
}

// The sides Bullet's importer cannot rebuild with one body.
TEST(ConstraintRoundTrip, RefusesTheWorldOnASideTheImporterDoesNotRebuild) {
    struct Case {
        ConstraintFields fields;
        bool has_body_a;
        const char* message;
    };
    const Case cases[] = {
        {HingeFields{}, false, "Constraint j: a hinge constraint is attached to the world by leaving out body_b_name, "
                               "not body_a_name"},
        {SixDofFields{}, true, "Constraint j: a 6dof constraint is attached to the world by leaving out body_a_name, "
                               "not body_b_name"},
    };
    for (const Case& test : cases) {
        Scene scene;
        scene.schema = DocumentSchema::physics_02;
        Body body;
        body.shape.parameters = SphereParameters{0.5};
        insert_body(scene, "b", std::move(body));
        Constraint constraint;
        constraint.record.fields = test.fields;
        constraint.record.has_frames = true;
        constraint.record.has_body_a = test.has_body_a;
        constraint.record.has_body_b = !test.has_body_a;
        (test.has_body_a ? constraint.body_a_name : constraint.body_b_name) = "b";
        insert_constraint(scene, "j", std::move(constraint));
        std::vector<char> bytes;
        std::string error;
        EXPECT_FALSE(write_bullet(scene, bytes, error));
        EXPECT_EQ(error, test.message);
    }
}

}  // namespace
}  // namespace morvex

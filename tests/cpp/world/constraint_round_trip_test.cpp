// physics-02 round trips of every kind of constraint Bullet's serializer
// writes: Bullet's importer rebuilds the same constraints from the file
// written again, their records read back equal, and the worlds step alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    hinge->setDbgDrawSize(0.4f);
    hinge->setUserConstraintType(7);
    hinge->setUserConstraintId(42);
    hinge->enableFeedback(true);
    hinge->internalSetAppliedImpulse(3.25f);
    source.add_constraint("hinge", std::move(hinge), false);
    auto world_hinge = std::make_unique<btHingeConstraint>(c, frame(btVector3(0, 0, 1), 0.4f, btVector3(0, 0.3f, 0)));
    world_hinge->setLimit(-1.44485295f, -0.900980949f);
    world_hinge->setAngularOnly(true);
    world_hinge->enableAngularMotor(false, -0.5f, 0.75f);
    source.add_constraint("world hinge", std::move(world_hinge), true);

    source.add_constraint("ball", std::make_unique<btPoint2PointConstraint>(a, c, btVector3(-0.4f, 0.2f, 0.1f),
                                                                            btVector3(0.35f, -0.25f, 0)),
                          true);
    auto world_ball = std::make_unique<btPoint2PointConstraint>(d, btVector3(0.1f, 0.3f, 0));
    world_ball->setUserConstraintId(-9);
    source.add_constraint("world ball", std::move(world_ball), true);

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

    auto spring = std::make_unique<btGeneric6DofSpringConstraint>(
        a, d, frame(btVector3(0, 0, 1), 0.3f, btVector3(0, 0.5f, 0)), frame(btVector3(1, 0, 0), 0.1f, btVector3(0, -0.4f, 0.1f)),
        true);
    spring->setLinearLowerLimit(btVector3(-0.3f, 1, 0));
    spring->setLinearUpperLimit(btVector3(0.3f, -1, 0));
    for (int axis = 0; axis < 6; axis += 2) {
        spring->enableSpring(axis, true);
        spring->setStiffness(axis, 35.0f + axis);
        spring->setDamping(axis, 0.25f * axis);
        spring->setEquilibriumPoint(axis, 0.05f * axis);
    }
    source.add_constraint("spring", std::move(spring), true);

    auto spring2 = std::make_unique<btGeneric6DofSpring2Constraint>(
        c, d, frame(btVector3(0, 1, 0), -0.3f, btVector3(0.2f, 0.4f, 0)),
        frame(btVector3(0, 0, 1), 0.2f, btVector3(-0.2f, -0.1f, 0)), RO_ZXY);
    spring2->setLinearLowerLimit(btVector3(-0.2f, 1, 0));
    spring2->setLinearUpperLimit(btVector3(0.2f, -1, 0));
    spring2->setAngularLowerLimit(btVector3(-0.4f, 0, 1));
    spring2->setAngularUpperLimit(btVector3(0.6f, 0, -1));
    for (int axis = 0; axis < 6; ++axis) {
        spring2->setBounce(axis, 0.1f * axis);
        spring2->setParam(BT_CONSTRAINT_STOP_ERP, 0.3f + 0.01f * axis, axis);
        spring2->setParam(BT_CONSTRAINT_STOP_CFM, 0.001f * axis, axis);
        spring2->setParam(BT_CONSTRAINT_ERP, 0.8f - 0.01f * axis, axis);
        spring2->setParam(BT_CONSTRAINT_CFM, 0.002f * axis, axis);
    }
    spring2->enableMotor(0, true);
    spring2->setTargetVelocity(0, 0.75f);
    spring2->setMaxMotorForce(0, 12.0f);
    spring2->enableMotor(4, true);
    spring2->setServo(4, true);
    spring2->setServoTarget(4, 0.2f);
    spring2->setMaxMotorForce(4, 3.0f);
    spring2->enableSpring(1, true);
    spring2->setStiffness(1, 80.0f, false);
    spring2->setDamping(1, 2.5f);
    spring2->setEquilibriumPoint(1, 0.1f);
    spring2->enableSpring(5, true);
    spring2->setStiffness(5, 15.0f);
    spring2->setDamping(5, 0.5f, false);
    spring2->setEquilibriumPoint(5, -0.3f);
    source.add_constraint("spring2", std::move(spring2), true);

    source.add_constraint("weld", std::make_unique<btFixedConstraint>(
                                      b, d, frame(btVector3(0, 1, 0), 0.4f, btVector3(0.3f, 0.8f, -0.6f)),
                                      frame(btVector3(0, 1, 0), 0.1f, btVector3(0.1f, -0.9f, 0.6f))),
                          true);
    auto gear = std::make_unique<btGearConstraint>(a, c, btVector3(0, 0, 1), btVector3(0, 1, 0), 2.5f);
    gear->setDbgDrawSize(0.125f);
    gear->setUserConstraintType(0);
    source.add_constraint("gear", std::move(gear), false);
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
    // The importer sets the motor's values only where it is enabled; Bullet's
    // constructors leave them unset.
    if (e.getEnableAngularMotor()) {
        EXPECT_EQ(e.getMotorTargetVelocity(), a.getMotorTargetVelocity()) << what;
        EXPECT_EQ(e.getMaxMotorImpulse(), a.getMaxMotorImpulse()) << what;
    }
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

void expect_same_kind(btGeneric6DofSpringConstraint& e, btGeneric6DofSpringConstraint& a, const std::string& what) {
    expect_same_kind(static_cast<btGeneric6DofConstraint&>(e), static_cast<btGeneric6DofConstraint&>(a), what);
    for (int axis = 0; axis < 6; ++axis) {
        EXPECT_EQ(e.isSpringEnabled(axis), a.isSpringEnabled(axis)) << what << axis;
        EXPECT_EQ(e.getStiffness(axis), a.getStiffness(axis)) << what << axis;
        EXPECT_EQ(e.getDamping(axis), a.getDamping(axis)) << what << axis;
        EXPECT_EQ(e.getEquilibriumPoint(axis), a.getEquilibriumPoint(axis)) << what << axis;
    }
}

// What the importer sets: frames, limits, rotation order and springs.
void expect_same_kind(btGeneric6DofSpring2Constraint& e, btGeneric6DofSpring2Constraint& a, const std::string& what) {
    expect_same_frames(e, a, e.getFrameOffsetA(), e.getFrameOffsetB(), a.getFrameOffsetA(), a.getFrameOffsetB(), what);
    EXPECT_EQ(e.getRotationOrder(), a.getRotationOrder()) << what;
    const btTranslationalLimitMotor2& el = *e.getTranslationalLimitMotor();
    const btTranslationalLimitMotor2& al = *a.getTranslationalLimitMotor();
    expect_same_vector(el.m_lowerLimit, al.m_lowerLimit, what + " linear lower");
    expect_same_vector(el.m_upperLimit, al.m_upperLimit, what + " linear upper");
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(el.m_enableSpring[axis], al.m_enableSpring[axis]) << what << axis;
        EXPECT_EQ(el.m_springStiffness[axis], al.m_springStiffness[axis]) << what << axis;
        EXPECT_EQ(el.m_springStiffnessLimited[axis], al.m_springStiffnessLimited[axis]) << what << axis;
        EXPECT_EQ(el.m_springDamping[axis], al.m_springDamping[axis]) << what << axis;
        EXPECT_EQ(el.m_springDampingLimited[axis], al.m_springDampingLimited[axis]) << what << axis;
        EXPECT_EQ(el.m_equilibriumPoint[axis], al.m_equilibriumPoint[axis]) << what << axis;
        const btRotationalLimitMotor2& er = *e.getRotationalLimitMotor(axis);
        const btRotationalLimitMotor2& ar = *a.getRotationalLimitMotor(axis);
        EXPECT_EQ(er.m_loLimit, ar.m_loLimit) << what << axis;
        EXPECT_EQ(er.m_hiLimit, ar.m_hiLimit) << what << axis;
        EXPECT_EQ(er.m_enableSpring, ar.m_enableSpring) << what << axis;
        EXPECT_EQ(er.m_springStiffness, ar.m_springStiffness) << what << axis;
        EXPECT_EQ(er.m_springStiffnessLimited, ar.m_springStiffnessLimited) << what << axis;
        EXPECT_EQ(er.m_springDamping, ar.m_springDamping) << what << axis;
        EXPECT_EQ(er.m_springDampingLimited, ar.m_springDampingLimited) << what << axis;
        EXPECT_EQ(er.m_equilibriumPoint, ar.m_equilibriumPoint) << what << axis;
    }
}

void expect_same_kind(btGearConstraint& e, btGearConstraint& a, const std::string& what) {
    expect_same_vector(e.getAxisA(), a.getAxisA(), what + " axis A");
    expect_same_vector(e.getAxisB(), a.getAxisB(), what + " axis B");
    EXPECT_EQ(e.getRatio(), a.getRatio()) << what;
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
        EXPECT_EQ(e.getDbgDrawSize(), a.getDbgDrawSize()) << what;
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
        case D6_SPRING_CONSTRAINT_TYPE:
            expect_same_as<btGeneric6DofSpringConstraint>(e, a, what);
            break;
        case D6_SPRING_2_CONSTRAINT_TYPE:
            expect_same_as<btGeneric6DofSpring2Constraint>(e, a, what);
            break;
        case GEAR_CONSTRAINT_TYPE:
            expect_same_as<btGearConstraint>(e, a, what);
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
        case D6_SPRING_CONSTRAINT_TYPE:
            size = sizeof(btGeneric6DofSpringConstraintData);
            break;
        case D6_SPRING_2_CONSTRAINT_TYPE:
            size = sizeof(btGeneric6DofSpring2ConstraintData);
            break;
        case GEAR_CONSTRAINT_TYPE:
            size = offsetof(btGearConstraintFloatData, m_padding);
            break;
        }
        const std::size_t start = offsetof(btTypedConstraintFloatData, m_objectType);
        records.emplace_back(record + start, record + size);
    }
    return records;
}

// How far apart the bodies of the two worlds end, the farthest pair, after 2 s.
btScalar farthest_apart_after_steps(ImportedDefaultWorld& expected, ImportedDefaultWorld& actual) {
    expected.step(2.0);
    actual.step(2.0);
    btScalar farthest = 0;
    for (int i = 0; i < expected.importer().getNumRigidBodies(); ++i) {
        const btVector3 apart =
            expected.body(i).getWorldTransform().getOrigin() - actual.body(i).getWorldTransform().getOrigin();
        farthest = std::max(farthest, apart.length());
    }
    return farthest;
}

void expect_same_steps(ImportedDefaultWorld& expected, ImportedDefaultWorld& actual) {
    EXPECT_LE(farthest_apart_after_steps(expected, actual), 1e-6);
}

// Bullet's importer rebuilds the same constraints from the data and from the
// scene written again, and the two worlds step alike.
void expect_same_rebuild(const std::vector<char>& data, const Scene& scene, int constraints) {
    ImportedDefaultWorld expected(data);
    ImportedDefaultWorld actual(written_data(scene));
    ASSERT_TRUE(expected.loaded());
    ASSERT_TRUE(actual.loaded());
    expect_same_constraints(expected, actual, constraints);
    expect_same_steps(expected, actual);
}

TEST(ConstraintRoundTrip, BulletsImporterRebuildsEveryKindTheSame) {
    SerializedWorld source;
    fill_joints(source);
    const std::vector<char> data = source.serialized();
    const Scene scene = read_as_physics_02(data);
    ASSERT_EQ(scene.constraints.size(), 14u);
    const std::vector<char> written = written_data(scene);
    EXPECT_EQ(constraint_records(data), constraint_records(written));
    ImportedDefaultWorld expected(data);
    ImportedDefaultWorld actual(written);
    ASSERT_TRUE(expected.loaded());
    ASSERT_TRUE(actual.loaded());
    expect_same_constraints(expected, actual, 14);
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
    EXPECT_EQ(hinge.record.state.debug_draw_size, 0.4f);
    EXPECT_EQ(hinge.record.state.user_constraint_type, 7);
    EXPECT_EQ(hinge.record.state.user_constraint_id, 42);
    EXPECT_TRUE(hinge.record.state.needs_feedback);
    EXPECT_EQ(hinge.record.state.applied_impulse, 3.25f);
    EXPECT_EQ(scene.constraints.at("world ball").record.state.user_constraint_id, -9);
    EXPECT_EQ(scene.constraints.at("gear").record.state.debug_draw_size, 0.125f);
    EXPECT_EQ(scene.constraints.at("gear").record.state.user_constraint_type, 0);
    const Constraint& world_hinge = scene.constraints.at("world hinge");
    EXPECT_TRUE(world_hinge.record.has_body_a);
    EXPECT_FALSE(world_hinge.record.has_body_b);
    EXPECT_EQ(world_hinge.body_a_name, "c");
    const Constraint& world_slider = scene.constraints.at("world slider");
    EXPECT_FALSE(world_slider.record.has_body_a);
    EXPECT_EQ(world_slider.body_b_name, "d");
    EXPECT_FALSE(scene.constraints.at("slider").record.state.enabled);
    EXPECT_EQ(scene.constraints.at("cone").record.state.solver_iterations, 20);
    EXPECT_EQ(constraint_type(scene.constraints.at("weld").record), ConstraintType::fixed);
    EXPECT_EQ(constraint_type(scene.constraints.at("spring2").record), ConstraintType::six_dof_spring2);
    EXPECT_EQ(std::get<GearFields>(scene.constraints.at("gear").record.fields).ratio, 2.5f);
    const Constraint& ball = scene.constraints.at("ball");
    EXPECT_EQ(ball.record.frame_in_b.translation.y, -0.25f);
}

// A fixed constraint as another writer might record it, of Bullet's fixed type.
class FixedTypeConstraint : public btFixedConstraint {
public:
    using btFixedConstraint::btFixedConstraint;
    const char* serialize(void* buffer, btSerializer* serializer) const override {
        const char* struct_name = btFixedConstraint::serialize(buffer, serializer);
        static_cast<btTypedConstraintData2*>(buffer)->m_objectType = FIXED_CONSTRAINT_TYPE;
        return struct_name;
    }
};

// Bullet's importer joins the bodies of such a record at the midpoint of their
// origins; the document holds those frames.
TEST(ConstraintRoundTrip, ARecordOfTheFixedTypeReadsWithTheImportersFrames) {
    SerializedWorld source;
    auto box = [] { return std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)); };
    btRigidBody& a = source.add_body("a", box(), 1.0f, btVector3(0.3f, 1, 0));
    btRigidBody& b = source.add_body("b", box(), 2.0f, btVector3(1.4f, 1.7f, -0.2f));
    b.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.7f), b.getWorldTransform().getOrigin()));
    source.add_body("ground", std::make_unique<btBoxShape>(btVector3(10, 0.5f, 10)), 0.0f, btVector3(0, -0.5f, 0));
    auto fixed = std::make_unique<FixedTypeConstraint>(a, b, btTransform::getIdentity(), btTransform::getIdentity());
    fixed->setBreakingImpulseThreshold(7.5f);
    source.add_constraint("glue", std::move(fixed), true);
    const std::vector<char> data = source.serialized();
    const Scene scene = read_as_physics_02(data);
    const Constraint& glue = scene.constraints.at("glue");
    EXPECT_EQ(constraint_type(glue.record), ConstraintType::fixed);
    EXPECT_EQ(glue.record.state.breaking_impulse_threshold, 7.5f);
    expect_same_rebuild(data, scene, 1);
}

std::vector<char> fixture(const std::string& name) {
    std::ifstream file(std::string(MORVEX_FIXTURE_DIR) + "/" + name + ".bullet", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Double-precision records are written as their single-precision narrowing,
// as the importer of a single-precision build narrows them.
TEST(ConstraintRoundTrip, DoublePrecisionRecordsRebuildAsTheirNarrowing) {
    const std::vector<char> data = fixture("double_precision_joints");
    ASSERT_FALSE(data.empty());
    const Scene scene = read_as_physics_02(data);
    ASSERT_EQ(scene.constraints.size(), 7u);
    EXPECT_EQ(scene.constraints.at("ball").record.frame_in_b.translation.z, 1.0 / 3);
    expect_same_rebuild(data, scene, 7);
}

std::vector<char> file_data(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The constraints of the files Bullet's releases wrote, each read as
// physics-02 and written again, rebuild the same. The hinge scenes from 2.82
// on also step alike; older files and the scene of every shape step apart
// for their bodies and world, not their constraints.
TEST(ConstraintRoundTrip, FilesOfEveryBulletVersionRebuildTheSame) {
    const std::filesystem::path corpus = std::filesystem::path(MORVEX_SOURCE_DIR) / "tests/fixtures/bullet-versions/corpus";
    int files = 0;
    for (const auto& version : std::filesystem::directory_iterator(corpus)) {
        for (const char* layout : {"float-64", "float-32", "double-64"}) {
            for (const char* scene_name : {"hinge", "supported"}) {
                const std::filesystem::path path = version.path() / layout / (std::string(scene_name) + ".bullet");
                const std::vector<char> data = file_data(path);
                ReadingOptions options;
                options.schema = DocumentSchema::physics_02;
                Scene scene;
                ReadingReport report;
                std::string error;
                SCOPED_TRACE(path.string());
                if (!read_bullet(reinterpret_cast<const unsigned char*>(data.data()), data.size(), options, scene,
                                 report, error)) {
                    // Bodies some old files hold are not read; their tests say which.
                    EXPECT_EQ(std::string(scene_name), "supported") << error;
                    continue;
                }
                ImportedDefaultWorld expected(data);
                ImportedDefaultWorld actual(written_data(scene));
                ASSERT_TRUE(expected.loaded());
                ASSERT_TRUE(actual.loaded());
                expect_same_constraints(expected, actual, 1);
                const std::string version_name = version.path().filename().string();
                if (std::string(scene_name) == "hinge" && version_name != "2.76" && version_name != "2.80")
                    expect_same_steps(expected, actual);
                ++files;
            }
        }
    }
    EXPECT_GE(files, 30);
}

template <typename Fields>
void expect_defaults(const Fields& fields, const std::string& what) {
    const Fields defaults;
    for (const FieldKey<Fields>& entry : field_keys(fields)) {
        if (!entry.key) continue;
        if (entry.number) EXPECT_EQ(fields.*entry.number, defaults.*entry.number) << what << " " << entry.key;
        if (entry.flag) EXPECT_EQ(fields.*entry.flag, defaults.*entry.flag) << what << " " << entry.key;
        if (entry.flags) EXPECT_EQ(fields.*entry.flags, defaults.*entry.flags) << what << " " << entry.key;
        if (entry.integer) EXPECT_EQ(fields.*entry.integer, defaults.*entry.integer) << what << " " << entry.key;
        if (entry.vector) EXPECT_TRUE(same_vector(fields.*entry.vector, defaults.*entry.vector)) << what << " " << entry.key;
    }
}

// A 6-dof spring as a file whose DNA has no spring record holds it: a plain
// 6-dof record of the spring's type.
class SpringInASixDofRecord : public btGeneric6DofSpringConstraint {
public:
    using btGeneric6DofSpringConstraint::btGeneric6DofSpringConstraint;
    int calculateSerializeBufferSize() const override { return sizeof(btGeneric6DofConstraintData); }
    const char* serialize(void* buffer, btSerializer* serializer) const override {
        return btGeneric6DofConstraint::serialize(buffer, serializer);
    }
};

// Two boxes joined by a spring on the linear x and angular y axes, Bullet
// writing it as `Spring` does.
template <typename Spring>
std::vector<char> spring_scene(const char* version) {
    SerializedWorld source;
    auto box = [] { return std::make_unique<btBoxShape>(btVector3(0.3f, 0.2f, 0.25f)); };
    btRigidBody& a = source.add_body("a", box(), 1.0f, btVector3(0, 2, 0));
    btRigidBody& b = source.add_body("b", box(), 2.0f, btVector3(1.1f, 2.3f, 0.2f));
    auto spring = std::make_unique<Spring>(a, b, frame(btVector3(0, 0, 1), 0.3f, btVector3(0.5f, 0.1f, 0)),
                                           frame(btVector3(1, 0, 0), 0.1f, btVector3(-0.5f, -0.2f, 0.1f)), true);
    spring->setLinearLowerLimit(btVector3(-0.3f, 0, 0));
    spring->setLinearUpperLimit(btVector3(0.3f, 0, 0));
    spring->setAngularLowerLimit(btVector3(0, -0.5f, 0));
    spring->setAngularUpperLimit(btVector3(0, 0.5f, 0));
    for (int axis : {0, 4}) {
        spring->enableSpring(axis, true);
        spring->setStiffness(axis, 40.0f);
        spring->setDamping(axis, 0.5f);
        spring->setEquilibriumPoint(axis, 0.1f);
    }
    source.add_constraint("spring", std::move(spring), true);
    std::vector<char> data = source.serialized();
    std::memcpy(data.data() + 9, version, 3);  // BULLETf-v and the version's three digits
    return data;
}

// Bullet's importer applies no springs from files of 2.80 and before: it
// rebuilds their 6-dof springs with the springs of Bullet's constructor, by
// the file's version alone. A 2.80 record holds its springs; the document
// keeps them, so the file written again (of Bullet 3.24) has them applied:
// these files rebuild otherwise, springs on where the original has them off
// (the worlds end 9 cm apart after 2 s), while every record field reads back
// equal. A file of 2.81 rebuilds the same. A spring in a plain 6-dof record
// holds no springs: it reads with Bullet's defaults and rebuilds the same.
TEST(ConstraintRoundTrip, OlderSpringFilesRebuildWithoutTheirSprings) {
    for (const char* version : {"276", "280", "281"}) {
        SCOPED_TRACE(version);
        const std::vector<char> data = spring_scene<btGeneric6DofSpringConstraint>(version);
        const Scene scene = read_as_physics_02(data);
        const auto& fields = std::get<SixDofSpringFields>(scene.constraints.at("spring").record.fields);
        EXPECT_TRUE(fields.linear_spring_enabled[0] && fields.angular_spring_enabled[1]);
        EXPECT_EQ(fields.linear_spring_stiffness.x, 40.0f);
        const std::vector<char> written = written_data(scene);
        EXPECT_EQ(constraint_records(data), constraint_records(written));
        ImportedDefaultWorld expected(data);
        ImportedDefaultWorld actual(written);
        ASSERT_TRUE(expected.loaded());
        ASSERT_TRUE(actual.loaded());
        auto& original = static_cast<btGeneric6DofSpringConstraint&>(expected.constraint(0));
        auto& again = static_cast<btGeneric6DofSpringConstraint&>(actual.constraint(0));
        const bool applied = std::string(version) == "281";
        EXPECT_EQ(original.isSpringEnabled(0), applied);
        EXPECT_EQ(original.getStiffness(4), applied ? 40.0f : 0.0f);
        EXPECT_TRUE(again.isSpringEnabled(0));
        EXPECT_EQ(again.getStiffness(4), 40.0f);
        const btScalar apart = farthest_apart_after_steps(expected, actual);
        if (applied)
            EXPECT_LE(apart, 1e-6);
        else
            EXPECT_GT(apart, 1e-2);
    }
    for (const char* version : {"276", "280"}) {
        SCOPED_TRACE(version);
        const std::vector<char> data = spring_scene<SpringInASixDofRecord>(version);
        const Scene scene = read_as_physics_02(data);
        const Constraint& spring = scene.constraints.at("spring");
        ASSERT_EQ(constraint_type(spring.record), ConstraintType::six_dof_spring);
        expect_defaults(std::get<SixDofSpringFields>(spring.record.fields), "spring");
        EXPECT_EQ(spring.linear_limits.upper.x, 0.3f);
        expect_same_rebuild(data, scene, 1);
    }
}


// The document's defaults are those of Bullet's constructors, so a document
// leaves out every key of a constraint Bullet made with them.
TEST(ConstraintRoundTrip, DefaultsAreThoseOfBulletsConstructors) {
    SerializedWorld source;
    auto box = [] { return std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)); };
    btRigidBody& a = source.add_body("a", box(), 1.0f, btVector3(0, 0, 0));
    btRigidBody& b = source.add_body("b", box(), 1.0f, btVector3(2, 0, 0));
    const btTransform identity = btTransform::getIdentity();
    source.add_constraint("6dof", std::make_unique<btGeneric6DofConstraint>(a, b, identity, identity, true), true);
    // Bullet's hinge constructors leave the motor's velocity and impulse unset.
    auto hinge = std::make_unique<btHingeConstraint>(a, b, identity, identity);
    hinge->enableAngularMotor(false, 0, 0);
    source.add_constraint("hinge", std::move(hinge), true);
    source.add_constraint("ball", std::make_unique<btPoint2PointConstraint>(a, b, btVector3(0, 0, 0), btVector3(0, 0, 0)), true);
    source.add_constraint("slider", std::make_unique<btSliderConstraint>(a, b, identity, identity, true), true);
    source.add_constraint("cone", std::make_unique<btConeTwistConstraint>(a, b, identity, identity), true);
    source.add_constraint("spring", std::make_unique<btGeneric6DofSpringConstraint>(a, b, identity, identity, true),
                          true);
    auto spring2 = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, identity, identity);
    spring2->setAngularLowerLimit(btVector3(1, 1, 1));
    source.add_constraint("spring2", std::move(spring2), true);
    source.add_constraint("gear", std::make_unique<btGearConstraint>(a, b, btVector3(0, 0, 0), btVector3(0, 0, 0)), true);
    const Scene scene = read_as_physics_02(source.serialized());
    ASSERT_EQ(scene.constraints.size(), 8u);
    for (const auto& entry : scene.constraints) {
        const ConstraintState& state = entry.second.record.state;
        EXPECT_TRUE(state.enabled && state.disable_collisions) << entry.first;
        EXPECT_EQ(state.breaking_impulse_threshold, ConstraintState{}.breaking_impulse_threshold) << entry.first;
        EXPECT_EQ(state.solver_iterations, -1) << entry.first;
        EXPECT_EQ(state.debug_draw_size, 0.05f) << entry.first;
        EXPECT_EQ(state.user_constraint_type, -1) << entry.first;
        EXPECT_EQ(state.user_constraint_id, -1) << entry.first;
        EXPECT_FALSE(state.needs_feedback) << entry.first;
        EXPECT_EQ(state.applied_impulse, 0.0) << entry.first;
        std::visit([&](const auto& fields) { expect_defaults(fields, entry.first); }, entry.second.record.fields);
    }
    EXPECT_EQ(constraint_type(scene.constraints.at("spring2").record), ConstraintType::six_dof_spring2);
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
        {SixDofSpring2Fields{}, true, "Constraint j: a 6dof_spring2 constraint needs both bodies, as Bullet's importer "
                                      "rebuilds none attached to the world"},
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

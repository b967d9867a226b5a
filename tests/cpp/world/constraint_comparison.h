// The constraints Bullet's importer rebuilds from two files compared, each
// kind by every value the importer sets on it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include <BulletFileLoader/btBulletFile.h>
#include <btBulletDynamicsCommon.h>

#include "simulated_world.h"
#include "world_comparison.h"

namespace morvex {

inline void expect_same_transform(const btTransform& expected, const btTransform& actual, const std::string& what) {
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(expected.getBasis()[row][column], actual.getBasis()[row][column]) << what;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(expected.getOrigin()[i], actual.getOrigin()[i]) << what;
}

// Both frames in the world, as the constraint places them.
inline void expect_same_frames(const btTypedConstraint& expected, const btTypedConstraint& actual, const btTransform& a,
                        const btTransform& b, const btTransform& actual_a, const btTransform& actual_b,
                        const std::string& what) {
    expect_same_transform(expected.getRigidBodyA().getWorldTransform() * a,
                          actual.getRigidBodyA().getWorldTransform() * actual_a, what + " frame A");
    expect_same_transform(expected.getRigidBodyB().getWorldTransform() * b,
                          actual.getRigidBodyB().getWorldTransform() * actual_b, what + " frame B");
}

inline void expect_same_kind(btHingeConstraint& e, btHingeConstraint& a, const std::string& what) {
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

inline void expect_same_kind(btPoint2PointConstraint& e, btPoint2PointConstraint& a, const std::string& what) {
    expect_same_vector(e.getPivotInA(), a.getPivotInA(), what + " pivot A");
    expect_same_vector(e.getPivotInB(), a.getPivotInB(), what + " pivot B");
}

inline void expect_same_kind(btSliderConstraint& e, btSliderConstraint& a, const std::string& what) {
    expect_same_frames(e, a, e.getFrameOffsetA(), e.getFrameOffsetB(), a.getFrameOffsetA(), a.getFrameOffsetB(), what);
    EXPECT_EQ(e.getLowerLinLimit(), a.getLowerLinLimit()) << what;
    EXPECT_EQ(e.getUpperLinLimit(), a.getUpperLinLimit()) << what;
    EXPECT_EQ(e.getLowerAngLimit(), a.getLowerAngLimit()) << what;
    EXPECT_EQ(e.getUpperAngLimit(), a.getUpperAngLimit()) << what;
    EXPECT_EQ(e.getUseLinearReferenceFrameA(), a.getUseLinearReferenceFrameA()) << what;
    EXPECT_EQ(e.getUseFrameOffset(), a.getUseFrameOffset()) << what;
}

inline void expect_same_kind(btConeTwistConstraint& e, btConeTwistConstraint& a, const std::string& what) {
    expect_same_frames(e, a, e.getAFrame(), e.getBFrame(), a.getAFrame(), a.getBFrame(), what);
    EXPECT_EQ(e.getSwingSpan1(), a.getSwingSpan1()) << what;
    EXPECT_EQ(e.getSwingSpan2(), a.getSwingSpan2()) << what;
    EXPECT_EQ(e.getTwistSpan(), a.getTwistSpan()) << what;
    EXPECT_EQ(e.getLimitSoftness(), a.getLimitSoftness()) << what;
    EXPECT_EQ(e.getBiasFactor(), a.getBiasFactor()) << what;
    EXPECT_EQ(e.getRelaxationFactor(), a.getRelaxationFactor()) << what;
    EXPECT_EQ(e.getDamping(), a.getDamping()) << what;
}

inline void expect_same_kind(btGeneric6DofConstraint& e, btGeneric6DofConstraint& a, const std::string& what) {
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

inline void expect_same_kind(btGeneric6DofSpringConstraint& e, btGeneric6DofSpringConstraint& a, const std::string& what) {
    expect_same_kind(static_cast<btGeneric6DofConstraint&>(e), static_cast<btGeneric6DofConstraint&>(a), what);
    for (int axis = 0; axis < 6; ++axis) {
        EXPECT_EQ(e.isSpringEnabled(axis), a.isSpringEnabled(axis)) << what << axis;
        EXPECT_EQ(e.getStiffness(axis), a.getStiffness(axis)) << what << axis;
        EXPECT_EQ(e.getDamping(axis), a.getDamping(axis)) << what << axis;
        EXPECT_EQ(e.getEquilibriumPoint(axis), a.getEquilibriumPoint(axis)) << what << axis;
    }
}

// What the importer sets: frames, limits, rotation order and springs.
inline void expect_same_kind(btGeneric6DofSpring2Constraint& e, btGeneric6DofSpring2Constraint& a, const std::string& what) {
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

inline void expect_same_kind(btGearConstraint& e, btGearConstraint& a, const std::string& what) {
    expect_same_vector(e.getAxisA(), a.getAxisA(), what + " axis A");
    expect_same_vector(e.getAxisB(), a.getAxisB(), what + " axis B");
    EXPECT_EQ(e.getRatio(), a.getRatio()) << what;
}

template <typename Kind>
inline void expect_same_as(btTypedConstraint& expected, btTypedConstraint& actual, const std::string& what) {
    expect_same_kind(static_cast<Kind&>(expected), static_cast<Kind&>(actual), what);
}

// Every value the importer sets on each constraint, and its name.
inline void expect_same_constraints(ImportedDefaultWorld& expected, ImportedDefaultWorld& actual, int count) {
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
inline std::vector<std::vector<char>> constraint_records(std::vector<char> data) {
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

}  // namespace morvex

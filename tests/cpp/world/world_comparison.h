// Two Bullet worlds compared as Bullet sees them: what its importer rebuilds
// from each (bodies, gravity, solver), the body and collision object records
// its parser reads back, and where the bodies are after stepping both.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include <BulletFileLoader/btBulletFile.h>

#include "bullet_reading/record_members.h"
#include "scene/solver_settings.h"
#include "simulated_world.h"

namespace morvex {

inline void expect_same_vector(const btVector3& expected, const btVector3& actual, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(expected[i], actual[i]) << what << " [" << i << "]";
}

inline void expect_same_solver(const btContactSolverInfo& expected, const btContactSolverInfo& actual) {
#define MORVEX_EXPECT_SOLVER(key, bullet_member, default_value) \
    EXPECT_EQ(expected.bullet_member, actual.bullet_member) << #key;
    MORVEX_SOLVER_NUMBERS(MORVEX_EXPECT_SOLVER)
    MORVEX_SOLVER_INTEGERS(MORVEX_EXPECT_SOLVER)
#undef MORVEX_EXPECT_SOLVER
}

// Every property the importer sets on a body, and the body's name.
inline void expect_same_bodies(ImportedDefaultWorld& expected, ImportedDefaultWorld& actual,
                               const std::vector<std::string>& names) {
    ASSERT_EQ(expected.importer().getNumRigidBodies(), static_cast<int>(names.size()));
    ASSERT_EQ(actual.importer().getNumRigidBodies(), static_cast<int>(names.size()));
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        EXPECT_EQ(actual.name(i), names[i]);
        const btRigidBody& a = expected.body(i);
        const btRigidBody& b = actual.body(i);
        expect_same_vector(a.getWorldTransform().getOrigin(), b.getWorldTransform().getOrigin(), names[i] + " origin");
        for (int row = 0; row < 3; ++row)
            expect_same_vector(a.getWorldTransform().getBasis()[row], b.getWorldTransform().getBasis()[row],
                               names[i] + " basis");
        EXPECT_EQ(a.getInvMass(), b.getInvMass()) << names[i];
        EXPECT_EQ(a.getFriction(), b.getFriction()) << names[i];
        EXPECT_EQ(a.getRestitution(), b.getRestitution()) << names[i];
        expect_same_vector(a.getLocalInertia(), b.getLocalInertia(), names[i] + " local inertia");
        EXPECT_EQ(a.getCollisionShape()->getShapeType(), b.getCollisionShape()->getShapeType()) << names[i];
        expect_same_vector(a.getLinearFactor(), b.getLinearFactor(), names[i] + " linear factor");
        expect_same_vector(a.getAngularFactor(), b.getAngularFactor(), names[i] + " angular factor");
    }
}

// A record's number as a single-precision file holds it: a double-precision
// source compares by its narrowing.
template <typename Number>
auto narrowed(Number value) {
    if constexpr (std::is_floating_point_v<Number>)
        return static_cast<float>(value);
    else
        return value;
}

template <typename Source>
void expect_same_floats(const Source& expected, const btVector3FloatData& actual, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(narrowed(expected.m_floats[i]), actual.m_floats[i]) << what << " [" << i << "]";
}

// The fields of a collision object record that a rigid body's shares, of an
// older file only those its DNA holds.
template <typename Source>
void expect_same_object_fields(const Source& p, const btCollisionObjectFloatData& q, const RecordMembers& members,
                               int i) {
    EXPECT_EQ(narrowed(p.m_deactivationTime), q.m_deactivationTime) << i;
    if (members.rolling_friction) {
        EXPECT_EQ(narrowed(p.m_rollingFriction), q.m_rollingFriction) << i;
    }
    expect_same_floats(p.m_anisotropicFriction, q.m_anisotropicFriction, "anisotropic friction");
    EXPECT_EQ(p.m_hasAnisotropicFriction, q.m_hasAnisotropicFriction) << i;
    if (members.contact_stiffness_damping) {
        EXPECT_EQ(narrowed(p.m_contactStiffness), q.m_contactStiffness) << i;
        EXPECT_EQ(narrowed(p.m_contactDamping), q.m_contactDamping) << i;
    }
    EXPECT_EQ(narrowed(p.m_contactProcessingThreshold), q.m_contactProcessingThreshold) << i;
    EXPECT_EQ(narrowed(p.m_ccdMotionThreshold), q.m_ccdMotionThreshold) << i;
    EXPECT_EQ(narrowed(p.m_ccdSweptSphereRadius), q.m_ccdSweptSphereRadius) << i;
    EXPECT_EQ(p.m_collisionFlags, q.m_collisionFlags) << i;
    EXPECT_EQ(p.m_activationState1, q.m_activationState1) << i;
    if (members.collision_filter) {
        EXPECT_EQ(p.m_collisionFilterGroup, q.m_collisionFilterGroup) << i;
        EXPECT_EQ(p.m_collisionFilterMask, q.m_collisionFilterMask) << i;
    }
}

template <typename Source>
void expect_same_body_record_fields(const bParse::btBulletFile& expected, const bParse::btBulletFile& actual,
                                    const RecordMembers& members) {
    for (int i = 0; i < expected.m_rigidBodies.size(); ++i) {
        const auto& a = *reinterpret_cast<const Source*>(expected.m_rigidBodies[i]);
        const auto& b = *reinterpret_cast<const btRigidBodyFloatData*>(actual.m_rigidBodies[i]);
        expect_same_floats(a.m_linearVelocity, b.m_linearVelocity, "linear velocity");
        expect_same_floats(a.m_angularVelocity, b.m_angularVelocity, "angular velocity");
        expect_same_floats(a.m_linearFactor, b.m_linearFactor, "linear factor");
        expect_same_floats(a.m_angularFactor, b.m_angularFactor, "angular factor");
        EXPECT_EQ(narrowed(a.m_linearDamping), b.m_linearDamping) << i;
        EXPECT_EQ(narrowed(a.m_angularDamping), b.m_angularDamping) << i;
        EXPECT_EQ(narrowed(a.m_linearSleepingThreshold), b.m_linearSleepingThreshold) << i;
        EXPECT_EQ(narrowed(a.m_angularSleepingThreshold), b.m_angularSleepingThreshold) << i;
        expect_same_floats(a.m_gravity, b.m_gravity, "gravity");
        expect_same_floats(a.m_gravity_acceleration, b.m_gravity_acceleration, "gravity acceleration");
        expect_same_floats(a.m_invInertiaLocal, b.m_invInertiaLocal, "inverse local inertia");
        EXPECT_EQ(narrowed(a.m_inverseMass), b.m_inverseMass) << i;
        expect_same_object_fields(a.m_collisionObjectData, b.m_collisionObjectData, members, i);
    }
}

// The fields of the body records the importer does not apply, read back by
// Bullet's parser; of an older file only those its DNA holds, of a
// double-precision one their narrowing.
inline void expect_same_body_records(std::vector<char> expected_data, std::vector<char> actual_data) {
    bParse::btBulletFile expected(expected_data.data(), static_cast<int>(expected_data.size()));
    bParse::btBulletFile actual(actual_data.data(), static_cast<int>(actual_data.size()));
    expected.parse(false);
    actual.parse(false);
    const RecordMembers members = record_members(expected);
    ASSERT_EQ(expected.m_rigidBodies.size(), actual.m_rigidBodies.size());
    if (expected.getFlags() & bParse::FD_DOUBLE_PRECISION)
        expect_same_body_record_fields<btRigidBodyDoubleData>(expected, actual, members);
    else
        expect_same_body_record_fields<btRigidBodyFloatData>(expected, actual, members);
}

// The records of plain collision objects, all the importer reads of them too.
inline void expect_same_object_records(std::vector<char> expected_data, std::vector<char> actual_data) {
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

// How far apart a body of the two worlds ends after both stepped 2 s.
inline std::vector<btScalar> distances_after_steps(ImportedDefaultWorld& expected, ImportedDefaultWorld& actual) {
    expected.step(2.0);
    actual.step(2.0);
    std::vector<btScalar> distances;
    for (int i = 0; i < expected.importer().getNumRigidBodies(); ++i)
        distances.push_back(
            (expected.body(i).getWorldTransform().getOrigin() - actual.body(i).getWorldTransform().getOrigin()).length());
    return distances;
}

// How far apart the bodies of the two worlds end, the farthest pair, after 2 s.
inline btScalar farthest_apart_after_steps(ImportedDefaultWorld& expected, ImportedDefaultWorld& actual) {
    const std::vector<btScalar> distances = distances_after_steps(expected, actual);
    return distances.empty() ? btScalar(0) : *std::max_element(distances.begin(), distances.end());
}

// Bodies named in `apart` are those known to step apart.
inline void expect_same_steps(ImportedDefaultWorld& expected, ImportedDefaultWorld& actual,
                              const std::vector<std::string>& apart = {}) {
    const std::vector<btScalar> distances = distances_after_steps(expected, actual);
    for (int i = 0; i < static_cast<int>(distances.size()); ++i) {
        if (std::find(apart.begin(), apart.end(), expected.name(i)) != apart.end())
            EXPECT_GT(distances[i], 1e-6) << expected.name(i);
        else
            EXPECT_LE(distances[i], 1e-6) << expected.name(i);
    }
}

inline std::vector<char> file_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A file of tests/fixtures/bullet-versions/corpus.
inline std::vector<char> bullet_version_file(const std::string& version, const std::string& scene,
                                             const std::string& layout = "float-64") {
    return file_bytes(std::string(MORVEX_SOURCE_DIR) + "/tests/fixtures/bullet-versions/corpus/" + version + "/" +
                      layout + "/" + scene + ".bullet");
}

}  // namespace morvex

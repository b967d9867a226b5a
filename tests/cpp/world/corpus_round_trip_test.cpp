// Every file Bullet's releases wrote (tests/fixtures/bullet-versions/corpus)
// and every example, read as physics-02 and written again: Bullet's importer
// rebuilds the same world from both, object by object, the records read back
// equal and the two worlds step alike; where the importer cannot rebuild a
// file, or rebuilds it otherwise, the table says so and the test asserts what
// it does instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <simdjson.h>

#include "bullet_reading/bullet_reader.h"
#include "json_text/scene_text_reading.h"
#include "constraint_comparison.h"
#include "scene_data.h"
#include "simulated_world.h"
#include "world_comparison.h"

namespace morvex {
namespace {

enum class Comparison {
    // Both files through Bullet's importer, every property it sets; the
    // records read back; the worlds stepped 2 s side by side.
    rebuilt,
    // Files before 2.81 hold no world record: the importer leaves its world's
    // gravity, Bullet's (0, -10, 0), where the written file holds the scene's
    // up axis, z. With the gravity the written world holds, both step alike.
    without_world_record,
    // 2.85's DNA is 8 bytes shorter than its body records: the importer
    // reads every body of the source as static of mass 0, locked along y and
    // about x and y. Given the mass, inertia, factors and activation of the
    // written file's bodies (whose masses compare with truth/), the source's
    // world is the same in all else and steps alike.
    bodies_read_static,
    // The reader refuses the file (the importer crashes on it: in its BVH
    // deserialization, or its compound conversion).
    refused,
};

struct CorpusCase {
    const char* version;
    const char* layout;
    const char* scene;
    Comparison comparison;
    std::string refusal;
};

const char* const LAYOUTS[] = {"float-64", "float-32", "double-64"};

// 2.76's BVH records are of a DNA that Bullet's own parser skips ("broken
// DNA"), and its 32-bit compound record holds fewer children than it says.
const std::string BROKEN_DNA = "Can't parse input as bullet data";
const CorpusCase REFUSED[] = {
    {"2.76", "float-64", "supported", Comparison::refused, BROKEN_DNA},
    {"2.76", "float-32", "supported", Comparison::refused, BROKEN_DNA},
    {"2.76", "double-64", "supported", Comparison::refused, BROKEN_DNA},
    {"2.76", "float-64", "scaled", Comparison::refused, BROKEN_DNA},
    {"2.76", "float-32", "scaled", Comparison::refused, BROKEN_DNA},
    {"2.76", "double-64", "scaled", Comparison::refused, BROKEN_DNA},
    {"2.76", "float-32", "compound1", Comparison::refused,
     "Body compound (#1) compound shape has more children than its array holds"},
};

// Every file of the corpus is `rebuilt` but the refused ones, those before
// 2.81 and those of 2.85.
CorpusCase corpus_case(const std::string& version, const char* layout, const std::string& scene) {
    for (const CorpusCase& refused : REFUSED)
        if (refused.version == version && refused.layout == std::string(layout) && refused.scene == scene)
            return refused;
    if (version == "2.76" || version == "2.80") return {"", layout, "", Comparison::without_world_record, ""};
    if (version == "2.85") return {"2.85", layout, "", Comparison::bodies_read_static, ""};
    return {"", layout, "", Comparison::rebuilt, ""};
}

struct Figures {
    int bodies = 0;
    int constraints = 0;
    btScalar farthest = 0;
};

// What the importer would build if it read the source's records by their
// true length: each body given the mass, inertia and factors the written
// file's has, as Bullet's API asks (removed from the world, changed, added
// back in order). Read by the shorter DNA, each body is static of mass 0,
// locked along y and about x and y.
void give_what_the_records_hold(ImportedDefaultWorld& source, ImportedDefaultWorld& written) {
    const int count = source.importer().getNumRigidBodies();
    ASSERT_EQ(written.importer().getNumRigidBodies(), count);
    for (int i = 0; i < count; ++i) {
        auto* body = static_cast<btRigidBody*>(source.importer().getRigidBodyByIndex(i));
        EXPECT_EQ(body->getInvMass(), 0) << source.name(i);
        EXPECT_TRUE(body->isStaticObject()) << source.name(i);
        expect_same_vector(btVector3(1, 0, 1), body->getLinearFactor(), source.name(i) + " linear factor");
        expect_same_vector(btVector3(0, 0, 1), body->getAngularFactor(), source.name(i) + " angular factor");
        source.world().removeRigidBody(body);
    }
    for (int i = 0; i < count; ++i) {
        auto* body = static_cast<btRigidBody*>(source.importer().getRigidBodyByIndex(i));
        const btRigidBody& built = written.body(i);
        if (built.getInvMass() != 0) {
            body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
            body->setMassProps(1 / built.getInvMass(), built.getLocalInertia());
            body->updateInertiaTensor();
        }
        body->setLinearFactor(built.getLinearFactor());
        body->setAngularFactor(built.getAngularFactor());
        body->forceActivationState(built.getActivationState());
        source.world().addRigidBody(body);
    }
}

// The inverse mass of each body as the writing Bullet held it (truth/).
void expect_masses_of_the_truth(const std::vector<char>& data, const std::string& version, const char* layout,
                                const std::string& scene) {
    ImportedDefaultWorld written(data);
    ASSERT_TRUE(written.loaded());
    simdjson::dom::parser parser;
    const simdjson::dom::element truth =
        parser.load(std::string(MORVEX_SOURCE_DIR) + "/tests/fixtures/bullet-versions/truth/" + version + "/" + layout +
                    "/" + scene + ".json");
    int i = 0;
    for (const simdjson::dom::element body : truth["bodies"].get_array()) {
        EXPECT_EQ(written.name(i), std::string_view(body["name"].get_string()));
        EXPECT_EQ(written.body(i).getInvMass(), static_cast<float>(double(body["inv_mass"].get_double())))
            << written.name(i);
        ++i;
    }
    EXPECT_EQ(i, written.importer().getNumRigidBodies());
}

// The importer's worlds of the source and of the written file: the same in
// every property the importer sets, stepping alike.
Figures expect_same_rebuild(const std::vector<char>& data, const std::vector<char>& written, Comparison comparison) {
    ImportedDefaultWorld expected(data);
    ImportedDefaultWorld actual(written);
    EXPECT_TRUE(expected.loaded());
    EXPECT_TRUE(actual.loaded());
    Figures figures;
    if (!expected.loaded() || !actual.loaded()) return figures;
    if (comparison == Comparison::without_world_record) {
        expect_same_vector(btVector3(0, -10, 0), expected.world().getGravity(), "the importer's gravity");
        expect_same_vector(btVector3(0, 0, -10), actual.world().getGravity(), "the written gravity");
        expected.world().setGravity(actual.world().getGravity());
    }
    if (comparison == Comparison::bodies_read_static) give_what_the_records_hold(expected, actual);
    std::vector<std::string> names;
    for (int i = 0; i < expected.importer().getNumRigidBodies(); ++i) names.push_back(expected.name(i));
    expect_same_vector(expected.world().getGravity(), actual.world().getGravity(), "gravity");
    expect_same_solver(expected.world().getSolverInfo(), actual.world().getSolverInfo());
    expect_same_bodies(expected, actual, names);
    expect_same_constraints(expected, actual, expected.importer().getNumConstraints());
    figures.bodies = static_cast<int>(names.size());
    figures.constraints = expected.importer().getNumConstraints();
    const std::vector<btScalar> distances = distances_after_steps(expected, actual);
    for (int i = 0; i < static_cast<int>(distances.size()); ++i) {
        EXPECT_LE(distances[i], 1e-6) << names[i];
        figures.farthest = std::max(figures.farthest, distances[i]);
    }
    return figures;
}

void print_figures(const std::string& what, const Figures& figures) {
    std::cout << what << ": " << figures.bodies << " bodies, " << figures.constraints
              << " constraints, farthest apart after 2 s " << figures.farthest << " m\n";
}

// A member of the constraint record's head that the parser filled with 0,
// given Bullet's default.
template <typename Member>
void fill_default(std::vector<char>& record, std::size_t offset, Member value) {
    const std::size_t at = offset - offsetof(btTypedConstraintData, m_objectType);
    Member filled = value;
    std::memcpy(&filled, record.data() + at, sizeof(filled));
    EXPECT_EQ(filled, Member(0));
    std::memcpy(record.data() + at, &value, sizeof(value));
}

// The constraint records of a single-precision file as the reader takes
// them: 2.76's DNA has no solver iterations override, breaking threshold or
// enabled flag, which the document leaves out and Bullet's defaults fill
// (-1, infinity, enabled), not the parser's 0.
std::vector<std::vector<char>> constraint_records_as_read(const std::vector<char>& data, const std::string& version) {
    std::vector<std::vector<char>> records = constraint_records(data);
    if (version != "2.76") return records;
    for (std::vector<char>& record : records) {
        fill_default(record, offsetof(btTypedConstraintData, m_overrideNumSolverIterations), -1);
        fill_default(record, offsetof(btTypedConstraintData, m_breakingImpulseThreshold), SIMD_INFINITY);
        fill_default(record, offsetof(btTypedConstraintData, m_isEnabled), 1);
    }
    return records;
}

std::vector<std::string> corpus_versions() {
    std::set<std::string> versions;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MORVEX_SOURCE_DIR) +
                                                                 "/tests/fixtures/bullet-versions/corpus"))
        versions.insert(entry.path().filename().string());
    return {versions.begin(), versions.end()};
}

TEST(CorpusRoundTrip, EveryFileOfEveryBulletVersionComesBackAsItWas) {
    for (const std::string& version : corpus_versions()) {
        for (const char* layout : LAYOUTS) {
            for (const std::string scene_name : {"supported", "compound1", "scaled", "hinge", "soft"}) {
                const std::string what = version + "/" + layout + "/" + scene_name;
                SCOPED_TRACE(what);
                const std::vector<char> data = bullet_version_file(version, scene_name, layout);
                if (data.empty()) {
                    // 2.76 serializes no soft bodies, so it has no such scene.
                    EXPECT_EQ(what, "2.76/" + std::string(layout) + "/soft");
                    continue;
                }
                const CorpusCase how = corpus_case(version, layout, scene_name);
                ReadingOptions options;
                options.schema = DocumentSchema::physics_02;
                Scene scene;
                ReadingReport report;
                std::string error;
                const bool read = read_bullet(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                              options, scene, report, error);
                if (how.comparison == Comparison::refused) {
                    EXPECT_FALSE(read);
                    EXPECT_EQ(error, how.refusal);
                    continue;
                }
                ASSERT_TRUE(read) << error;
                // The cloth of the soft scene is left out, and said so.
                if (scene_name == "soft") {
                    ASSERT_EQ(report.left_out.size(), 1u);
                    EXPECT_EQ(report.left_out.at(LEFT_OUT_SOFT_BODIES).count, 1u);
                } else {
                    EXPECT_TRUE(report.left_out.empty());
                }
                const std::vector<char> written = written_data(scene);
                const Figures figures = expect_same_rebuild(data, written, how.comparison);
                // Bullet's parser reads 2.85's body records by a DNA shorter
                // than they are: their masses compare with what the writing
                // Bullet held.
                if (how.comparison == Comparison::bodies_read_static)
                    expect_masses_of_the_truth(written, version, layout, scene_name);
                else
                    expect_same_body_records(data, written);
                if (std::string(layout) != "double-64")
                    EXPECT_EQ(constraint_records_as_read(data, version), constraint_records(written));
                print_figures(what, figures);
            }
        }
    }
}

// Each example written to Bullet data, that read as physics-02 and written
// again: the same bytes, and so the same world.
TEST(CorpusRoundTrip, EveryExampleComesBackAsItWas) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MORVEX_SOURCE_DIR) + "/examples")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<char> text = file_bytes(entry.path().string());
        Scene example;
        TextReadingFault fault;
        ASSERT_EQ(read_json_text(text.data(), text.size(), example, fault), TextReading::read) << fault.text;
        const std::vector<char> data = written_data(example);
        ReadingReport report;
        const Scene scene = read_as_physics_02(data, report);
        EXPECT_TRUE(report.left_out.empty());
        const std::vector<char> written = written_data(scene);
        EXPECT_EQ(written, data);
        const Figures figures = expect_same_rebuild(data, written, Comparison::rebuilt);
        expect_same_body_records(data, written);
        print_figures(entry.path().filename().string(), figures);
    }
}

}  // namespace
}  // namespace morvex

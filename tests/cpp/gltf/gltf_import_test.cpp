#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gltf/gltf_reader.h"
#include "gltf/gltf_writer.h"

namespace morvex {
namespace {

// Without skip_unsupported, content the scene cannot hold makes the reading fail; with it, such
// content is left out and listed in the report.
bool read_text(const std::string& text, const std::vector<GivenBuffer>& given, Scene& scene, ReadingReport& report,
               std::string& error, bool skip_unsupported = false) {
    ReadingOptions options;
    options.skip_unsupported = skip_unsupported;
    return read_gltf(reinterpret_cast<const unsigned char*>(text.data()), text.size(), given, options, scene, report,
                     error);
}

Scene written_scene() {
    Scene scene;
    // A left-handed system, so the transforms below pass through a mirror when written and again
    // when read.
    scene.coordinate_system = {AxisDirection::right, AxisDirection::backward, AxisDirection::up};
    Body crate;
    crate.type = BodyType::dynamic;
    // Numbers such as 2.5 and 0.25 are exact in binary, which lets the test compare them without a
    // tolerance.
    crate.mass = 2.5;
    crate.friction = 0.25f;
    crate.transform.translation = {1.0, 2.0, 3.0};
    crate.transform.basis[0] = {0.0, 1.0, 0.0};
    crate.transform.basis[1] = {-1.0, 0.0, 0.0};
    crate.shape.parameters = CapsuleParameters{{Axis::z, 0.5, 2.0}};
    Body floor;
    floor.shape.parameters = MeshParameters{{0, 1, 2}, {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}}};
    // The offset sits on the shape and not on the body, so the reader has to keep the two
    // transforms apart.
    floor.shape.transform.translation = {0.0, 0.0, -1.0};
    scene.bodies.emplace("crate", std::move(crate));
    scene.bodies.emplace("floor", std::move(floor));
    Constraint hinge;
    hinge.body_a_name = "crate";
    hinge.body_b_name = "floor";
    hinge.transform.translation = {0.5, 0.5, 0.5};
    // The upper limits come first. The angular range about z is -30 to 45, and the other two axes
    // are locked at 0.
    hinge.angular_limits = {{0.0, 0.0, 45.0}, {0.0, 0.0, -30.0}};
    // Here the lower limit, 1, lies above the upper one, 0, which is how Bullet marks an axis as
    // free. The reader must bring back this order and not sort the two.
    hinge.linear_limits = {{0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}};
    scene.constraints.emplace("hinge", std::move(hinge));
    return scene;
}

void expect_same(const Vec3& a, const Vec3& b) {
    // Exact, but -0.0 equals 0.0 here, so a zero negated by the axis mapping still passes.
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

void expect_same(const Transform& a, const Transform& b) {
    expect_same(a.translation, b.translation);
    for (int i = 0; i < 3; ++i) expect_same(a.basis[i], b.basis[i]);
}

TEST(GltfReader, ReadsBackTheSceneTheWriterWrote) {
    const Scene scene = written_scene();
    GltfParts parts;
    std::string error;
    ASSERT_TRUE(write_gltf(scene, parts, error)) << error;
    std::vector<char> glb;
    ASSERT_TRUE(make_glb(parts, glb, error)) << error;
    Scene back;
    ReadingReport report;
    ASSERT_TRUE(read_gltf(reinterpret_cast<const unsigned char*>(glb.data()), glb.size(), {}, ReadingOptions(), back,
                          report, error))
        << error;
    EXPECT_TRUE(report.left_out.empty());
    EXPECT_EQ(back.coordinate_system, scene.coordinate_system);
    const Body& crate = back.bodies.at("crate");
    EXPECT_EQ(crate.type, BodyType::dynamic);
    EXPECT_EQ(crate.mass, 2.5);
    EXPECT_EQ(crate.friction, 0.25f);
    expect_same(crate.transform, scene.bodies.at("crate").transform);
    const auto& capsule = std::get<CapsuleParameters>(crate.shape.parameters);
    EXPECT_EQ(capsule.axis, Axis::z);
    EXPECT_EQ(capsule.length, 2.0);
    const Body& floor = back.bodies.at("floor");
    const auto& mesh = std::get<MeshParameters>(floor.shape.parameters);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    expect_same(floor.shape.transform, scene.bodies.at("floor").shape.transform);
    const Constraint& hinge = back.constraints.at("hinge");
    EXPECT_EQ(hinge.body_b_name, "floor");
    expect_same(hinge.transform, scene.constraints.at("hinge").transform);
    expect_same(hinge.angular_limits.upper, {0.0, 0.0, 45.0});
    expect_same(hinge.linear_limits.lower, {1.0, 1.0, 1.0});
}

// A static box whose render mesh has 16-bit indices in an interleaved buffer given as a file.
TEST(GltfReader, ReadsStridedPositionsAndShortIndicesOfAGivenBuffer) {
    std::vector<unsigned char> buffer(3 * 16 + 6);
    const float positions[3][4] = {{0, 0, 0, 9}, {1, 0, 0, 9}, {0, 0, 1, 9}};
    std::memcpy(buffer.data(), positions, sizeof(positions));
    const std::uint16_t indices[3] = {0, 2, 1};
    std::memcpy(buffer.data() + 48, indices, sizeof(indices));
    const std::string text =
        R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"name":"ground","mesh":0,)"
        R"("extensions":{"KHR_physics_rigid_bodies":{"collider":{"geometry":{"node":0}}}}}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"},)"
        R"({"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}],)"
        R"("bufferViews":[{"buffer":0,"byteLength":48,"byteStride":16},{"buffer":0,"byteOffset":48,"byteLength":6}],)"
        R"("buffers":[{"byteLength":54,"uri":"ground.bin"}]})";
    Scene scene;
    ReadingReport report;
    std::string error;
    EXPECT_FALSE(read_text(text, {}, scene, report, error));
    EXPECT_EQ(error, "Buffer #0: the bytes of its file 'ground.bin' were not given");
    ASSERT_TRUE(read_text(text, {{true, buffer.data(), buffer.size()}}, scene, report, error)) << error;
    const Body& ground = scene.bodies.at("ground");
    EXPECT_EQ(ground.type, BodyType::static_);
    EXPECT_EQ(ground.friction, 0.6f);  // glTF's default, as a 32-bit float
    const auto& mesh = std::get<MeshParameters>(ground.shape.parameters);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 2, 1}));
    expect_same(mesh.vertices[2], {0.0, 0.0, 1.0});
}

TEST(GltfReader, TheDefaultDocumentLimitIsOfTheFilesBytesAndSaturates) {
    const std::size_t most = std::numeric_limits<std::size_t>::max();
    const std::size_t largest_exact = (most - DOCUMENT_LIMIT_BASE) / DOCUMENT_LIMIT_FACTOR;
    EXPECT_EQ(default_document_limit(0), std::size_t(64) << 20);
    EXPECT_EQ(default_document_limit(1000), 64000 + (std::size_t(64) << 20));
    EXPECT_EQ(default_document_limit(largest_exact), 64 * largest_exact + (std::size_t(64) << 20));
    EXPECT_EQ(default_document_limit(largest_exact + 1), most);
    EXPECT_EQ(default_document_limit(most), most);
}

TEST(GltfReader, ReadsABodyOfSeveralCollidersAsACompoundOfPhysics02) {
    const std::string text =
        R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"name":"pair","children":[1,2],)"
        R"("extensions":{"KHR_physics_rigid_bodies":{"motion":{"mass":1}}}},)"
        R"({"translation":[0,0,2],"extensions":{"KHR_physics_rigid_bodies":{"collider":{"geometry":{"shape":0}}}}},)"
        R"({"extensions":{"KHR_physics_rigid_bodies":{"collider":{"geometry":{"shape":0}}}}}],)"
        R"("extensions":{"KHR_implicit_shapes":{"shapes":[{"type":"sphere","sphere":{"radius":1}}]}}})";
    Scene scene;
    ReadingReport report;
    std::string error;
    ASSERT_TRUE(read_text(text, {}, scene, report, error)) << error;
    EXPECT_EQ(scene.schema, DocumentSchema::physics_02);
    const Shape& shape = scene.bodies.at("pair").shape;
    ASSERT_EQ(shape_type(shape), ShapeType::compound);
    ASSERT_EQ(shape.children.size(), 2u);
    expect_same(shape.children[0].transform.translation, {0.0, 0.0, 2.0});
    expect_same(shape.children[1].transform.translation, {0.0, 0.0, 0.0});
    for (const CompoundChild& child : shape.children)
        EXPECT_EQ(std::get<SphereParameters>(child.shape.parameters).radius, 1.0);
}

TEST(GltfReader, NamesTheBufferOfAWrongType) {
    const struct {
        const char* buffers;
        const char* message;
    } cases[] = {
        {"5", "The asset's buffers are not a list"},
        {"null", "The asset's buffers are not a list"},
        {"[{\"byteLength\":0},[]]", "Buffer #1 is not an object"},
        {"[{\"byteLength\":-1}]", "Buffer #0: its byteLength is not a whole number of 0 or more"},
        {"[{\"byteLength\":4,\"uri\":null}]", "Buffer #0: its uri is not a string"},
    };
    for (const auto& c : cases) {
        Scene scene;
        ReadingReport report;
        std::string error;
        EXPECT_FALSE(read_text(std::string(R"({"asset":{"version":"2.0"},"buffers":)") + c.buffers + "}", {}, scene,
                               report, error));
        EXPECT_EQ(error, c.message) << c.buffers;
    }
}

}  // namespace
}  // namespace morvex

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "json_text/scene_text_reading.h"
#include "json_text/scene_text_writing.h"

namespace morvex {
namespace {

// The translation's 0.10000000149011612 is the 32-bit float 0.1f widened to double. Spelled 0.1,
// it would read as another double, and the check against 0.1f would fail.
constexpr char CRATE_TEXT[] =
    R"({"coordinate_system":["right","backward","up"],"bodies":{"crate":{"type":"dynamic","mass":2.0,)"
    R"("friction":0.5,"restitution":0.0,"transform":{"translation":[0.0,1.0,0.10000000149011612],)"
    R"("basis":[[1.0,0.0,0.0],[0.0,1.0,0.0],[0.0,0.0,1.0]]},"shape":{"type":"box","extents":[1.0,2.0,3.0]}}},)"
    R"("constraints":{},"$schema":"http://morvex.example/schemas/physics-01.json"})";

// Passes the length along with the pointer, so the reader is told where the text ends and an empty
// text arrives as size 0.
TextReading read_text(const std::string& text, Scene& scene, TextReadingFault& fault) {
    return read_json_text(text.data(), text.size(), scene, fault);
}

std::string written_text(const Scene& scene, int indent) {
    TextBlocks text;
    std::string undecodable_name;
    EXPECT_TRUE(write_json_text(scene, indent, text, undecodable_name));
    return joined_text(text);
}

TEST(SceneText, ReadsTheValuesOfTheText) {
    Scene scene;
    TextReadingFault fault;
    // Fatal on failure: the checks below look into a scene that a failed read need not have
    // filled.
    ASSERT_EQ(read_text(CRATE_TEXT, scene, fault), TextReading::read) << fault.text;
    EXPECT_EQ(scene.coordinate_system.y, AxisDirection::backward);
    const Body& crate = scene.bodies.at("crate");
    EXPECT_EQ(crate.type, BodyType::dynamic);
    EXPECT_EQ(crate.mass, 2.0f);
    EXPECT_EQ(crate.transform.translation.z, 0.1f);
    // std::get throws if the shape was read as another kind, which fails the test as well.
    EXPECT_EQ(std::get<BoxParameters>(crate.shape.parameters).extents.z, 3.0f);
}

TEST(SceneText, WritesBackTheTextItRead) {
    Scene scene;
    TextReadingFault fault;
    ASSERT_EQ(read_text(CRATE_TEXT, scene, fault), TextReading::read) << fault.text;
    TextBlocks text;
    std::string undecodable_name;
    // Indent 0 is the compact layout, on one line and without spaces.
    ASSERT_TRUE(write_json_text(scene, 0, text, undecodable_name));
    EXPECT_EQ(joined_text(text), CRATE_TEXT);
}

// Bodies out of name order, the world, a body's state, a cone's margin and
// a hinge given by its frames, with the world on side B.
constexpr char WORLD_TEXT[] =
    R"({"world":{"gravity":[0.0,0.0,-9.8100004196167],"solver":{"erp":0.5,"iterations":20}},"bodies":{)"
    R"("wheel":{"type":"dynamic","mass":1.0,"friction":0.5,"restitution":0.0,"transform":{"translation":)"
    R"([0.0,1.0,0.0],"basis":[[1.0,0.0,0.0],[0.0,1.0,0.0],[0.0,0.0,1.0]]},"shape":{"type":"cone","radius":0.5,)"
    R"("length":1.0,"margin":0.25},"linear_factor":[1.0,0.0,1.0],"linear_damping":0.25,)"
    R"("collision_flags":["no_contact_response"],"activation_state":"disable_deactivation",)"
    R"("collision_filter_group":4,"collision_filter_mask":-5},"axle":{"type":"static","mass":0.0,"friction":0.5,)"
    R"("restitution":0.0,"transform":{"translation":[0.0,0.0,0.0],"basis":[[1.0,0.0,0.0],[0.0,1.0,0.0],)"
    R"([0.0,0.0,1.0]]},"shape":{"type":"sphere","radius":0.5}}},"constraints":{"spin":{"type":"hinge",)"
    R"("body_a_name":"wheel","frame_in_a":{"translation":[0.0,0.5,0.0],"basis":[[1.0,0.0,0.0],[0.0,1.0,0.0],)"
    R"([0.0,0.0,1.0]]},"frame_in_b":{"translation":[0.0,1.5,0.0],"basis":[[1.0,0.0,0.0],[0.0,1.0,0.0],)"
    R"([0.0,0.0,1.0]]},"enabled":false,"solver_iterations":30,"lower_limit":-45.0,"upper_limit":45.0}},)"
    R"("$schema":"http://morvex.example/schemas/physics-02.json"})";

TEST(SceneText, ReadsPhysics02InTheTextsOrder) {
    Scene scene;
    TextReadingFault fault;
    ASSERT_EQ(read_text(WORLD_TEXT, scene, fault), TextReading::read) << fault.text;
    ASSERT_EQ(scene.schema, DocumentSchema::physics_02);
    ASSERT_EQ(scene.body_order.size(), 2u);
    EXPECT_EQ(scene.body_order[0]->first, "wheel");
    EXPECT_EQ(scene.world.solver.iterations, 20);
    EXPECT_EQ(scene.world.solver.erp, 0.5);
    const Body& wheel = scene.bodies.at("wheel");
    EXPECT_EQ(wheel.shape.margin, 0.25);
    EXPECT_EQ(wheel.motion.linear_factor.y, 0.0);
    EXPECT_EQ(wheel.collision.collision_filter_mask, -5);
    const ConstraintRecord& spin = scene.constraints.at("spin").record;
    EXPECT_FALSE(spin.has_body_b);
    EXPECT_FALSE(spin.state.enabled);
    EXPECT_EQ(std::get<HingeFields>(spin.fields).lower_limit, -45.0);
    // The frame on A places the joint in the world.
    EXPECT_EQ(scene.constraints.at("spin").transform.translation.y, 1.5f);
}

TEST(SceneText, WritesBackThePhysics02TextItRead) {
    Scene scene;
    TextReadingFault fault;
    ASSERT_EQ(read_text(WORLD_TEXT, scene, fault), TextReading::read) << fault.text;
    EXPECT_EQ(written_text(scene, 0), WORLD_TEXT);
}

// The JSON texts the fuzzer kept: the text written of what each reads reads
// again into a scene that writes the same text, in every layout.
TEST(SceneText, KeptInputsReadBackIntoTheTextWritten) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MORVEX_SOURCE_DIR) + "/tests/corpus")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream contents;
        contents << file.rdbuf();
        Scene scene;
        TextReadingFault fault;
        if (read_text(contents.str(), scene, fault) != TextReading::read) continue;
        for (const int indent : {0, 1, 2}) {
            const std::string text = written_text(scene, indent);
            Scene again;
            TextWarnings warnings;
            ASSERT_EQ(read_json_text(text.data(), text.size(), again, fault, &warnings), TextReading::read)
                << entry.path() << ": " << fault.text;
            EXPECT_TRUE(warnings.unknown_keys.empty()) << entry.path();
            EXPECT_EQ(written_text(again, indent), text) << entry.path();
        }
    }
}

TEST(SceneText, IndentedLayout) {
    Scene scene;
    // The subscript creates the body, and nothing but its shape is set, so the expected text also
    // records the defaults: static, zero mass, identity basis. The default coordinate system has
    // no key in that text.
    scene.bodies["b"].shape.parameters = SphereParameters{0.5f};
    TextBlocks text;
    std::string undecodable_name;
    ASSERT_TRUE(write_json_text(scene, 1, text, undecodable_name));
    EXPECT_EQ(joined_text(text),
              "{\n \"bodies\": {\n  \"b\": {\n   \"type\": \"static\",\n   \"mass\": 0.0,\n   \"friction\": 0.0,\n"
              "   \"restitution\": 0.0,\n   \"transform\": {\n    \"translation\": [\n     0.0,\n     0.0,\n     0.0\n"
              "    ],\n    \"basis\": [\n     [\n      1.0,\n      0.0,\n      0.0\n     ],\n     [\n      0.0,\n"
              "      1.0,\n      0.0\n     ],\n     [\n      0.0,\n      0.0,\n      1.0\n     ]\n    ]\n   },\n"
              "   \"shape\": {\n    \"type\": \"sphere\",\n    \"radius\": 0.5\n   }\n  }\n },\n \"constraints\": {},\n"
              " \"$schema\": \"http://morvex.example/schemas/physics-01.json\"\n}");
}

TEST(SceneText, FaultWithItsPathAndType) {
    Scene scene;
    TextReadingFault fault;
    // The body lacks friction and restitution too, yet the wrong type of mass is what gets
    // reported.
    EXPECT_EQ(read_text(R"({"bodies":{"a":{"type":"static","mass":[]}},"constraints":{}})", scene, fault),
              TextReading::faulty);
    EXPECT_EQ(fault.type, FaultType::type_error);
    EXPECT_EQ(fault.text, "/bodies/a/mass: Object of type float expected, but got list");
    // The scene and fault of the first call are used again, so the second call has to replace both
    // type and text. A missing element is reported at the path of the object that lacks it,
    // /bodies/a, while a wrong value has its own key in the path.
    EXPECT_EQ(read_text(R"({"bodies":{"a":{"type":"static"}},"constraints":{}})", scene, fault), TextReading::faulty);
    EXPECT_EQ(fault.type, FaultType::value_error);
    EXPECT_EQ(fault.text, "/bodies/a: Required element 'mass' not found");
}

TEST(SceneText, TextsLeftToJsonLoads) {
    // Refused is a different result from faulty. The cases are literals outside the JSON grammar,
    // a number beyond the range of a double, an integer beyond 64 bits (10^20 against about 1.8 *
    // 10^19), a lone surrogate, an unfinished object, an empty text and two documents in a row.
    for (const char* text : {R"({"bodies":{},"constraints":{},"x":NaN})", R"({"x":-Infinity})", "[1e400]",
                             "[100000000000000000000]", R"(["\ud800"])", "{", "", "{} {}"}) {
        Scene scene;
        TextReadingFault fault;
        EXPECT_EQ(read_text(text, scene, fault), TextReading::refused) << text;
        EXPECT_FALSE(fault.text.empty());
    }
}

TEST(SceneText, NameThatIsNotUtf8) {
    Scene scene;
    scene.bodies["ok"];
    // The byte 0xff occurs nowhere in valid UTF-8. The writer has to fail and hand back the name's
    // raw bytes.
    scene.bodies["bad\xff"];
    TextBlocks text;
    std::string undecodable_name;
    EXPECT_FALSE(write_json_text(scene, 0, text, undecodable_name));
    EXPECT_EQ(undecodable_name, "bad\xff");
}

// Names long enough to be written in several parts, their characters of 2, 3
// and 4 bytes at every offset from the start, so that some fall across the
// end of a part; and a sequence cut short at the same places.
TEST(SceneText, LongNamesOfManyByteCharacters) {
    const std::pair<const char*, const char*> characters[] = {
        {"\xc3\xa9", "\\u00e9"}, {"\xe2\x82\xac", "\\u20ac"}, {"\xf0\x9f\x98\x80", "\\ud83d\\ude00"}};
    for (const auto& [utf8, escaped] : characters) {
        for (std::size_t offset = 0; offset < 4; ++offset) {
            std::string name(offset, 'n'), text(offset, 'n');
            for (int i = 0; i < 3000; ++i) {
                name += utf8;
                text += escaped;
            }
            Scene scene;
            scene.bodies[name].shape.parameters = BoxParameters{{1.0, 1.0, 1.0}};
            EXPECT_NE(written_text(scene, 0).find("{\"" + text + "\":{"), std::string::npos) << offset;
            Scene cut;
            const std::string whole(utf8);
            const std::string cut_name =
                std::string(4096 - offset, 'n') + whole.substr(0, 1 + offset % (whole.size() - 1)) + "n";
            cut.bodies[cut_name].shape.parameters = BoxParameters{{1.0, 1.0, 1.0}};
            TextBlocks blocks;
            std::string undecodable_name;
            EXPECT_FALSE(write_json_text(cut, 0, blocks, undecodable_name));
            EXPECT_EQ(undecodable_name, cut_name);
        }
    }
}

// The longest texts of each part: numbers of 24 characters, names whose every
// byte is escaped, shapes placed off their body's origin.
constexpr double WIDEST = -2.2250738585072014e-308;

// WIDEST takes 24 characters: the minus sign, 18 for 2.2250738585072014 and 5 for e-308.
Vec3 widest_vector() { return {WIDEST, WIDEST, WIDEST}; }

Transform widest_transform() {
    Transform transform;
    transform.translation = widest_vector();
    for (Vec3& row : transform.basis) row = widest_vector();
    return transform;
}

Body widest_body(ShapeParameters parameters) {
    Body body;
    body.type = BodyType::kinematic;
    body.mass = body.friction = body.restitution = WIDEST;
    body.transform = body.shape.transform = widest_transform();
    body.shape.parameters = std::move(parameters);
    return body;
}

Scene widest_scene(std::size_t name_length, std::size_t vectors) {
    Scene scene;
    // Two axes share a direction, so this is no usable frame; the writer is still expected to
    // write it.
    scene.coordinate_system = {AxisDirection::backward, AxisDirection::forward, AxisDirection::backward};
    const std::string name(name_length, '\x01');
    AxialParameters axial{Axis::x, WIDEST, WIDEST};
    scene.bodies[name + "box"] = widest_body(BoxParameters{widest_vector()});
    scene.bodies[name + "capsule"] = widest_body(CapsuleParameters{axial});
    // With vectors at 0 the hull and the mesh have empty lists. At 1000 the mesh holds 3000
    // indices of ten digits each, besides its vertices.
    scene.bodies[name + "hull"] = widest_body(HullParameters{std::vector<Vec3>(vectors, widest_vector())});
    scene.bodies[name + "mesh"] = widest_body(
        MeshParameters{std::vector<std::uint32_t>(3 * vectors, 4294967295u), std::vector<Vec3>(vectors, widest_vector())});
    for (const char* suffix : {"a", "b"}) {
        Constraint& constraint = scene.constraints[name + suffix];
        constraint.body_a_name = constraint.body_b_name = name + "box";
        constraint.transform = widest_transform();
        constraint.angular_limits = constraint.linear_limits = {widest_vector(), widest_vector()};
    }
    return scene;
}

// Leaves the blocks in text for callers that look at their sizes. The check is non-fatal because
// gtest's fatal assertions need a function that returns void.
std::string written_text(const Scene& scene, int indent, TextBlocks& text) {
    std::string undecodable_name;
    EXPECT_TRUE(write_json_text(scene, indent, text, undecodable_name));
    return joined_text(text);
}

TEST(SceneText, NoBlockOutgrowsItsRoom) {
    for (const std::size_t name_length : {0, 1, 5000}) {
        for (const std::size_t vectors : {0, 1, 1000}) {
            const Scene scene = widest_scene(name_length, vectors);
            for (const int indent : {0, 1, 2, 4, 8, 100}) {
                TextBlocks text;
                written_text(scene, indent, text);
                std::vector<std::size_t> sizes{static_cast<std::size_t>(text.out - text.current.bytes.get())};
                for (const TextBlock& block : text.ended) sizes.push_back(block.size);
                for (const std::size_t size : sizes)
                    EXPECT_LE(size, TEXT_BLOCK_BYTES)
                        << "names of " << name_length << " bytes, " << vectors << " vectors, indent " << indent;
            }
        }
    }
}

// Values a document holds: 32-bit floats, which read back as they are.
Scene boxes(int count) {
    Scene scene;
    for (int i = 0; i < count; ++i) {
        Body& box = scene.bodies["box" + std::to_string(i)];
        box.type = BodyType::dynamic;
        // The product is computed in float and then widened, so the double holds exactly a 32-bit
        // value.
        box.mass = double(0.1f * float(i));
        // For i = 0 the second coordinate is -0.0, so the sign of zero has to survive the round
        // trip too.
        box.transform.translation = {double(float(i) / 3.0f), -double(i), double(1e-7f * float(i))};
        box.shape.parameters = BoxParameters{{1.0, 2.0, double(0.3f)}};
    }
    return scene;
}

TEST(SceneText, TextOfManyBlocksReadsBackIntoTheSameText) {
    const Scene scene = boxes(30000);
    TextBlocks text;
    const std::string joined = written_text(scene, 2, text);
    // Makes sure that the text crosses block boundaries; a smaller scene might fit in one block
    // and prove little.
    ASSERT_GE(text.ended.size(), 3u);
    Scene again;
    TextReadingFault fault;
    ASSERT_EQ(read_text(joined, again, fault), TextReading::read) << fault.text;
    TextBlocks text_again;
    EXPECT_TRUE(written_text(again, 2, text_again) == joined);  // not EXPECT_EQ: no diff of megabytes
}

}  // namespace
}  // namespace morvex

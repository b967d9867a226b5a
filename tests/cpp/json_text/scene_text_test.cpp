#include <gtest/gtest.h>

#include <string>

#include "json_text/scene_text_reading.h"
#include "json_text/scene_text_writing.h"

namespace morvex {
namespace {

constexpr char CRATE_TEXT[] =
    R"({"coordinate_system":["right","backward","up"],"bodies":{"crate":{"type":"dynamic","mass":2.0,)"
    R"("friction":0.5,"restitution":0.0,"transform":{"translation":[0.0,1.0,0.10000000149011612],)"
    R"("basis":[[1.0,0.0,0.0],[0.0,1.0,0.0],[0.0,0.0,1.0]]},"shape":{"type":"box","extents":[1.0,2.0,3.0]}}},)"
    R"("constraints":{},"$schema":"http://morvex.example/schemas/physics-01.json"})";

TextReading read_text(const std::string& text, Scene& scene, TextReadingFault& fault) {
    return read_json_text(text.data(), text.size(), scene, fault);
}

TEST(SceneText, ReadsTheValuesOfTheText) {
    Scene scene;
    TextReadingFault fault;
    ASSERT_EQ(read_text(CRATE_TEXT, scene, fault), TextReading::read) << fault.text;
    EXPECT_EQ(scene.coordinate_system.y, AxisDirection::backward);
    const Body& crate = scene.bodies.at("crate");
    EXPECT_EQ(crate.type, BodyType::dynamic);
    EXPECT_EQ(crate.mass, 2.0f);
    EXPECT_EQ(crate.transform.translation.z, 0.1f);
    EXPECT_EQ(std::get<BoxParameters>(crate.shape.parameters).extents.z, 3.0f);
}

TEST(SceneText, WritesBackTheTextItRead) {
    Scene scene;
    TextReadingFault fault;
    ASSERT_EQ(read_text(CRATE_TEXT, scene, fault), TextReading::read) << fault.text;
    std::string text;
    std::string undecodable_name;
    ASSERT_TRUE(write_json_text(scene, 0, text, undecodable_name));
    EXPECT_EQ(text, CRATE_TEXT);
}

TEST(SceneText, IndentedLayout) {
    Scene scene;
    scene.bodies["b"].shape.parameters = SphereParameters{0.5f};
    std::string text;
    std::string undecodable_name;
    ASSERT_TRUE(write_json_text(scene, 1, text, undecodable_name));
    EXPECT_EQ(text,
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
    EXPECT_EQ(read_text(R"({"bodies":{"a":{"type":"static","mass":[]}},"constraints":{}})", scene, fault),
              TextReading::faulty);
    EXPECT_EQ(fault.type, FaultType::type_error);
    EXPECT_EQ(fault.text, "/bodies/a/mass: Object of type float expected, but got list");
    EXPECT_EQ(read_text(R"({"bodies":{"a":{"type":"static"}},"constraints":{}})", scene, fault), TextReading::faulty);
    EXPECT_EQ(fault.type, FaultType::value_error);
    EXPECT_EQ(fault.text, "/bodies/a: Required element 'mass' not found");
}

TEST(SceneText, TextsLeftToJsonLoads) {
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
    scene.bodies["bad\xff"];
    std::string text;
    std::string undecodable_name;
    EXPECT_FALSE(write_json_text(scene, 0, text, undecodable_name));
    EXPECT_EQ(undecodable_name, "bad\xff");
}

}  // namespace
}  // namespace morvex

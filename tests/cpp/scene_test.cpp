/*
 * Checks the scene containers, the shape variant and the enum name tables through their free
 * functions. Bodies and constraints enter a Scene by name through insert_body and
 * insert_constraint, whose bool result tells whether the name was new, and are then read back from
 * the maps directly. A shape's type comes from the parameter alternative it holds, and to_name and
 * from_name translate between such enum values and text. The tests share no state: scenes, bodies
 * and shapes are built locally, with two small helpers for listing names and making dynamic
 * bodies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/enum_names.h"
#include "scene/scene.h"

namespace morvex {
namespace {

// Names come out in the container's own iteration order, unsorted here, so the ordering test sees
// the real key order.
std::vector<std::string> body_names(const Scene& scene) {
    std::vector<std::string> names;
    for (const auto& entry : scene.bodies) names.push_back(entry.first);
    return names;
}

Body body_of_mass(float mass) {
    Body body;
    body.type = BodyType::dynamic;
    body.mass = mass;
    return body;
}

TEST(Scene, StartsWithDefaultCoordinateSystemAndNoElements) {
    Scene scene;
    EXPECT_EQ(scene.coordinate_system.x, AxisDirection::right);
    EXPECT_EQ(scene.coordinate_system.y, AxisDirection::up);
    EXPECT_EQ(scene.coordinate_system.z, AxisDirection::backward);
    EXPECT_TRUE(scene.bodies.empty());
    EXPECT_TRUE(scene.constraints.empty());
}

TEST(Scene, FirstElementOfANameWins) {
    Scene scene;
    EXPECT_TRUE(insert_body(scene, "crate", body_of_mass(1.0f)));
    // A duplicate name is refused rather than overwritten: the mass stays 1 after the attempt with
    // 2, and the size stays 1.
    EXPECT_FALSE(insert_body(scene, "crate", body_of_mass(2.0f)));
    ASSERT_EQ(scene.bodies.size(), 1u);
    EXPECT_EQ(scene.bodies.at("crate").mass, 1.0f);

    Constraint first;
    first.body_a_name = "a";
    Constraint second;
    second.body_a_name = "b";
    EXPECT_TRUE(insert_constraint(scene, "hinge", std::move(first)));
    EXPECT_FALSE(insert_constraint(scene, "hinge", std::move(second)));
    EXPECT_EQ(scene.constraints.at("hinge").body_a_name, "a");
}

TEST(Scene, NamesAreOrderedAsUnsignedBytes) {
    Scene scene;
    // The first byte of the last expected name is 0xC3, or 195 unsigned, so it sorts after "z"
    // (122). Compared as signed chars it would be -61 and come before "B" (66). "a" precedes "ab"
    // because a prefix sorts first.
    for (const char* name : {"b", "ab", "\xc3\xa9", "a", "B", "z"}) insert_body(scene, name, Body());
    EXPECT_EQ(body_names(scene), (std::vector<std::string>{"B", "a", "ab", "b", "z", "\xc3\xa9"}));
}

TEST(Scene, FindReportsAMiss) {
    Scene scene;
    insert_body(scene, "floor", body_of_mass(3.0f));
    ASSERT_NE(scene.bodies.find("floor"), scene.bodies.end());
    EXPECT_EQ(scene.bodies.find("floor")->second.mass, 3.0f);
    EXPECT_EQ(scene.bodies.find("Floor"), scene.bodies.end());
}

TEST(Shape, DefaultIsNoneWithIdentityTransform) {
    Shape shape;
    EXPECT_EQ(shape_type(shape), ShapeType::none);
    // The none type has no name, so callers must be ready for a null pointer before using the
    // result as text.
    EXPECT_EQ(to_name(shape_type(shape)), nullptr);
    const Transform& t = shape.transform;
    EXPECT_EQ(t.translation.x, 0.0f);
    EXPECT_EQ(t.translation.y, 0.0f);
    EXPECT_EQ(t.translation.z, 0.0f);
    for (int row = 0; row < 3; ++row) {
        const double* axis = &t.basis[row].x;
        for (int column = 0; column < 3; ++column) EXPECT_EQ(axis[column], row == column ? 1.0f : 0.0f);
    }
}

TEST(Shape, ParameterAlternativeGivesTheShapeType) {
    Shape shape;
    // Assigning the alternative is all it takes to change the type; no separate tag has to be kept
    // in step.
    shape.parameters = CapsuleParameters{};
    EXPECT_EQ(shape_type(shape), ShapeType::capsule);
    EXPECT_EQ(std::get<CapsuleParameters>(shape.parameters).axis, Axis::y);
    shape.parameters = MeshParameters{};
    EXPECT_EQ(shape_type(shape), ShapeType::mesh);
}

TEST(Shape, MovingAMeshTakesItsStorageWithoutCopying) {
    Body body;
    MeshParameters mesh;
    mesh.indices = {0, 1, 2};
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    body.shape.parameters = std::move(mesh);
    const auto& source = std::get<MeshParameters>(body.shape.parameters);
    // The addresses must be taken before the move. Finding the same ones in the stored mesh proves
    // that the buffers were handed over, since a copy would have allocated its own.
    const std::uint32_t* index_storage = source.indices.data();
    const Vec3* vertex_storage = source.vertices.data();

    Scene scene;
    insert_body(scene, "floor", std::move(body));

    // A moved-from variant keeps its alternative, so std::get still succeeds here and finds the
    // emptied vectors.
    const auto& moved_from = std::get<MeshParameters>(body.shape.parameters);
    EXPECT_TRUE(moved_from.indices.empty());
    EXPECT_TRUE(moved_from.vertices.empty());
    const auto& stored = std::get<MeshParameters>(scene.bodies.at("floor").shape.parameters);
    EXPECT_EQ(stored.indices.data(), index_storage);
    EXPECT_EQ(stored.vertices.data(), vertex_storage);
    EXPECT_EQ(stored.indices, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(EnumNames, ToNameGivesTableNames) {
    EXPECT_STREQ(to_name(AxisDirection::up), "up");
    EXPECT_STREQ(to_name(AxisDirection::backward), "backward");
    EXPECT_STREQ(to_name(Axis::z), "z");
    EXPECT_STREQ(to_name(BodyType::static_), "static");
    EXPECT_STREQ(to_name(BodyType::kinematic), "kinematic");
    EXPECT_STREQ(to_name(ShapeType::box), "box");
    EXPECT_STREQ(to_name(ShapeType::mesh), "mesh");
    // Values outside the enum, here one past z and one below zero, give null instead of reading
    // beyond the names.
    EXPECT_EQ(to_name(static_cast<Axis>(3)), nullptr);
    EXPECT_EQ(to_name(static_cast<BodyType>(-1)), nullptr);
}

TEST(EnumNames, FromNameMatchesWholeTextExactly) {
    Axis axis = Axis::x;
    EXPECT_TRUE(from_name("y", axis));
    EXPECT_EQ(axis, Axis::y);
    using namespace std::string_view_literals;
    // The sv literals keep their full length, so "y\0" is two characters and must fail. Passed as
    // a plain C string it would end at the zero and match "y".
    for (std::string_view text : {"Y"sv, "y "sv, " y"sv, ""sv, "yy"sv, "y\0"sv}) {
        // Reset on each pass to a value other than y, so that a wrong match would show; a failed
        // lookup must leave the output untouched.
        axis = Axis::z;
        EXPECT_FALSE(from_name(text, axis)) << text;
        EXPECT_EQ(axis, Axis::z);
    }
    ShapeType shape = ShapeType::none;
    EXPECT_TRUE(from_name("capsule", shape));
    EXPECT_EQ(shape, ShapeType::capsule);
    // Text cannot select none, which matches to_name giving it no name.
    EXPECT_FALSE(from_name("none", shape));
    EXPECT_FALSE(from_name("Box", shape));
    BodyType body = BodyType::dynamic;
    EXPECT_TRUE(from_name("static", body));
    EXPECT_EQ(body, BodyType::static_);
    AxisDirection direction = AxisDirection::up;
    EXPECT_TRUE(from_name("forward", direction));
    EXPECT_EQ(direction, AxisDirection::forward);
    EXPECT_FALSE(from_name("left", direction));
}

}  // namespace
}  // namespace morvex

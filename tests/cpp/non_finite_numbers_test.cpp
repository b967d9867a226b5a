#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "scene/non_finite_numbers.h"

namespace morvex {
namespace {

const double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
const double INFINITY_VALUE = std::numeric_limits<double>::infinity();

Scene scene_with(const std::string& name, Body body) {
    Scene scene;
    scene.bodies.emplace(name, std::move(body));
    return scene;
}

std::vector<std::string> paths(const Scene& scene, Precision precision, std::size_t kept, std::size_t& count) {
    NonFiniteNumbers found;
    find_non_finite(scene, precision, kept, found);
    count = found.count;
    return found.paths;
}

Scene scene_of_mass(double mass) {
    Body body;
    body.mass = mass;
    return scene_with("b", body);
}

struct PlaceCase {
    void (*spoil)(Body& body);
    const char* path;
};

TEST(NonFiniteNumbers, EveryPlaceOfABodyHasItsDocumentPath) {
    const PlaceCase cases[] = {
        {[](Body& b) { b.mass = NAN_VALUE; }, "/bodies/rock/mass"},
        {[](Body& b) { b.friction = INFINITY_VALUE; }, "/bodies/rock/friction"},
        {[](Body& b) { b.restitution = -INFINITY_VALUE; }, "/bodies/rock/restitution"},
        {[](Body& b) { b.transform.translation.y = NAN_VALUE; }, "/bodies/rock/transform/translation/1"},
        {[](Body& b) { b.transform.basis[1].z = NAN_VALUE; }, "/bodies/rock/transform/basis/1/2"},
        {[](Body& b) { b.shape.transform.basis[2].x = NAN_VALUE; }, "/bodies/rock/shape/transform/basis/2/0"},
        {[](Body& b) { b.shape.parameters = BoxParameters{{1.0, NAN_VALUE, 1.0}}; }, "/bodies/rock/shape/extents/1"},
        {[](Body& b) { b.shape.parameters = SphereParameters{NAN_VALUE}; }, "/bodies/rock/shape/radius"},
        {[](Body& b) { b.shape.parameters = CapsuleParameters{{Axis::y, 1.0, NAN_VALUE}}; },
         "/bodies/rock/shape/length"},
        {[](Body& b) { b.shape.parameters = CylinderParameters{{Axis::x, NAN_VALUE, 1.0}}; },
         "/bodies/rock/shape/radius"},
        {[](Body& b) { b.shape.parameters = HullParameters{{{0, 0, 0}, {1, 1, 1}, {2, 2, NAN_VALUE}}}; },
         "/bodies/rock/shape/points/2/2"},
        {[](Body& b) { b.shape.parameters = MeshParameters{{0, 1, 2}, {{0, 0, 0}, {NAN_VALUE, 0, 0}, {0, 0, 1}}}; },
         "/bodies/rock/shape/vertices/1/0"},
        {[](Body& b) {
             b.shape.has_margin = true;
             b.shape.margin = INFINITY_VALUE;
         },
         "/bodies/rock/shape/margin"},
        {[](Body& b) {
             b.shape.has_scaling = true;
             b.shape.scaling.z = NAN_VALUE;
         },
         "/bodies/rock/shape/scaling/2"},
        {[](Body& b) {
             MeshParameters mesh{{0, 1, 2}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}};
             mesh.form = MeshForm::gimpact;
             mesh.mesh_scaling.y = NAN_VALUE;
             b.shape.parameters = mesh;
         },
         "/bodies/rock/shape/mesh_scaling/1"},
    };
    for (const PlaceCase& c : cases) {
        Body body;
        c.spoil(body);
        std::size_t count = 0;
        EXPECT_EQ(paths(scene_with("rock", body), Precision::as_held, 5, count), std::vector<std::string>{c.path});
        EXPECT_EQ(count, 1u);
        std::string error;
        EXPECT_FALSE(check_finite(scene_with("rock", body), error));
        EXPECT_EQ(error, std::string(c.path) + ": not a finite number");
    }
}

TEST(NonFiniteNumbers, ConstraintsComeAfterBodiesAndAllAreCountedButFewKept) {
    Scene scene;
    Body body;
    body.shape.parameters = HullParameters{std::vector<Vec3>(4, {NAN_VALUE, 0.0, NAN_VALUE})};
    scene.bodies.emplace("b", body);
    Constraint constraint;
    constraint.angular_limits.lower.z = NAN_VALUE;
    constraint.transform.translation.x = INFINITY_VALUE;
    scene.constraints.emplace("a", constraint);
    std::size_t count = 0;
    EXPECT_EQ(paths(scene, Precision::as_held, 3, count),
              (std::vector<std::string>{"/bodies/b/shape/points/0/0", "/bodies/b/shape/points/0/2",
                                        "/bodies/b/shape/points/1/0"}));
    EXPECT_EQ(count, 10u);
    scene.bodies.clear();
    EXPECT_EQ(paths(scene, Precision::as_held, 5, count),
              (std::vector<std::string>{"/constraints/a/transform/translation/0", "/constraints/a/angular_limits/lower/2"}));
}

TEST(NonFiniteNumbers, Float32PrecisionCountsWhatRoundsToAnInfinity) {
    const double float_max = std::numeric_limits<float>::max();
    // The first double that rounds to an infinity as float32, and the one below it.
    const double overflow = 0x1.ffffffp+127;
    const double largest_to_float_max = std::nextafter(overflow, 0.0);
    for (double mass : {float_max, largest_to_float_max, -largest_to_float_max, 1e38}) {
        std::string error;
        EXPECT_TRUE(check_finite(scene_of_mass(mass), error)) << mass;
    }
    for (double mass : {overflow, -overflow, 1e39, 1e300}) {
        std::string error;
        EXPECT_FALSE(check_finite(scene_of_mass(mass), error)) << mass;
        EXPECT_EQ(error, "/bodies/b/mass: not a finite number");
        std::size_t count = 0;
        EXPECT_TRUE(paths(scene_of_mass(mass), Precision::as_held, 5, count).empty());
    }
}

}  // namespace
}  // namespace morvex

// The values the converter warns of, and what Bullet's importer makes of the
// files it writes of them, which is why it warns.
#include "scene/doubtful_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene_parts.h"
#include "written_file.h"

namespace morvex {
namespace {

std::vector<std::string> body_lines(const Body& body) {
    std::vector<std::string> lines;
    find_doubtful_body("crate", body, lines);
    return lines;
}

Scene scene_of(const std::string& name, Body body) {
    Scene scene;
    insert_body(scene, name, std::move(body));
    insert_body(scene, "ball", body_with(SphereParameters{1.0f}));
    return scene;
}

TEST(DoubtfulValues, AKinematicBodyWithAMassIsImportedAsADynamicOne) {
    Body lift = body_with(SphereParameters{1.0f}, BodyType::kinematic, 2.0f);
    EXPECT_EQ(body_lines(lift), std::vector<std::string>{
                                    "/bodies/crate/mass: a kinematic body with mass 2: Bullet's importer restores no "
                                    "flags and rebuilds it as a dynamic body"});
    ImportedWorld imported(write_scene(scene_of("lift", lift)));
    ASSERT_TRUE(imported.loaded());
    btRigidBody* body = imported.rigid_body("lift");
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematicObject());
    EXPECT_FLOAT_EQ(body->getInvMass(), 0.5f);
    EXPECT_EQ(body_lines(body_with(SphereParameters{1.0f}, BodyType::kinematic, 0.0f)), std::vector<std::string>{});
}

TEST(DoubtfulValues, ABoxOfNoThicknessIsNotImported) {
    Body floor = body_with(BoxParameters{{20, 20, 0}}, BodyType::static_, 0.0f);
    EXPECT_EQ(body_lines(floor), std::vector<std::string>{
                                     "/bodies/crate/shape/extents/2: 0 makes Bullet's 2D box (btBox2dShape), which "
                                     "Bullet's importer drops (\"error: no shape found\")"});
    ImportedWorld imported(write_scene(scene_of("floor", floor)));
    ASSERT_TRUE(imported.loaded());
    EXPECT_EQ(imported.importer().getRigidBodyByName("floor"), nullptr);
    EXPECT_NE(imported.importer().getRigidBodyByName("ball"), nullptr);
    EXPECT_EQ(body_lines(body_with(BoxParameters{{20, 20, 0.001}}, BodyType::static_, 0.0f)),
              std::vector<std::string>{});
}

TEST(DoubtfulValues, BasesOffOrthonormalAndCoordinateSystemsOfFewerAxes) {
    Body stretched = body_with(SphereParameters{1.0f});
    stretched.transform.basis[0] = {2, 0, 0};
    stretched.shape.transform.basis[2] = {0, 0.5, 1};
    EXPECT_EQ(body_lines(stretched),
              (std::vector<std::string>{
                  "/bodies/crate/transform/basis: not orthonormal (off by 3): Bullet takes it as a rotation",
                  "/bodies/crate/shape/transform/basis: not orthonormal (off by 0.5): Bullet takes it as a rotation"}));
    using D = AxisDirection;
    std::vector<std::string> lines;
    find_doubtful_coordinate_system({D::right, D::up, D::up}, lines);
    find_doubtful_coordinate_system({D::forward, D::backward, D::up}, lines);
    find_doubtful_coordinate_system({D::up, D::backward, D::right}, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "/coordinate_system: right, up, up are not three different axes (one right, one up, one "
                         "forward or backward)",
                         "/coordinate_system: forward, backward, up are not three different axes (one right, one "
                         "up, one forward or backward)"}));
}

}  // namespace
}  // namespace morvex

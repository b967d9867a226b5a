#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gltf/joint_matching.h"
#include "scene/constraint_fields.h"

namespace morvex {
namespace {

// A cone without a linear lock has no kind of its own: per-axis bounds of its
// reach on both of its axes, each an angle as Bullet holds it (degrees of
// 32-bit radians), so that the constraint comes back the same from Bullet.
TEST(JointMatching, ConeWithoutLinearLockIsSixDofSpring2OfHeldAngles) {
    FrameMapping mapping;
    std::string error;
    ASSERT_TRUE(make_frame_mapping(DEFAULT_COORDINATE_SYSTEM, mapping, error));
    JointLimit cone;
    cone.angular = true;
    cone.axes = {0, 2};
    cone.has_max = true;
    cone.max = 0.4;
    JointForm form;
    form.limits.push_back(cone);
    Constraint constraint;
    std::vector<const char*> changes;
    match_joint(form, mapping, 1.0 / 60.0, constraint, changes);
    EXPECT_EQ(constraint_type(constraint.record), ConstraintType::six_dof_spring2);
    const double reach = radians_to_degrees(0.4f);
    const Limits& angular = constraint.angular_limits;
    EXPECT_EQ(angular.lower.x, -reach);
    EXPECT_EQ(angular.upper.x, reach);
    EXPECT_EQ(angular.lower.z, -reach);
    EXPECT_EQ(angular.upper.z, reach);
    EXPECT_GT(angular.lower.y, angular.upper.y);  // free
    EXPECT_EQ(changes, std::vector<const char*>{CHANGED_CONES});
}

}  // namespace
}  // namespace morvex

// A joint as KHR_physics_rigid_bodies describes it: limits and drives on the
// axes of the joint's frame in glTF, and the form of each constraint kind in
// them. Angles are radians, signed as the extension measures them: the
// connected node (the second body's frame) relative to the joint's node.
#pragma once

#include <string>
#include <vector>

#include "gltf/frame_mapping.h"
#include "scene/scene.h"

namespace morvex {

struct JointLimit {
    bool angular = false;
    std::vector<int> axes;  // glTF axes of the joint frame, 0 to 2
    bool has_min = false, has_max = false;
    double min = 0.0, max = 0.0;
    bool soft = false;  // it has a stiffness
};

// A drive holds a target position with a stiffness, a target velocity with
// a damping, or both.
struct JointDrive {
    bool angular = false;
    int axis = 0;
    bool acceleration = false;  // mode "acceleration", else "force"
    bool has_max_force = false;
    double max_force = 0.0;
    bool has_position = false;
    double position_target = 0.0, stiffness = 0.0;
    bool has_velocity = false;
    double velocity_target = 0.0, damping = 0.0;
};

struct JointForm {
    std::vector<JointLimit> limits;
    std::vector<JointDrive> drives;
};

// Bullet's angles and angular velocities of a kind, scene axis by axis, as
// glTF's: +1 or -1. Bullet's 6-dof kinds and its hinge measure the first
// body's turn relative to the second (a hinge with reference frame A the
// second's), its slider the second's; a mirroring system reverses both.
double angle_sign(const FrameMapping& mapping, const Constraint& constraint, int scene_axis);

// The glTF form of a constraint of any kind; `time_step` converts Bullet's
// motor impulses to forces. `unsaid` gets what the form cannot say, as
// phrases ("its breaking impulse threshold").
JointForm joint_form(const Constraint& constraint, const FrameMapping& mapping, double time_step,
                     std::vector<std::string>& unsaid);

// The "limits" and "drives" members of a physicsJoints entry; false where a
// number is not finite.
bool append_joint_form(std::string& text, const JointForm& form);

// Equal structure and numbers that agree to 32-bit precision.
bool same_form(const JointForm& a, const JointForm& b);

}  // namespace morvex

// glTF joints read back: the limits and drives of a physicsJoints entry,
// and the most specific constraint kind they make exactly; a joint that
// makes none becomes a 6dof spring 2, with what changed on the way.
#pragma once

#include <string>
#include <vector>

#include <simdjson.h>

#include "gltf/joint_form.h"

namespace morvex {

// The kinds of change the reading report names.
constexpr const char* CHANGED_CONES = "joints with cone limits, now 6dof_spring2 with per-axis angle limits changed";
constexpr const char* CHANGED_DISTANCES =
    "joints with distance limits, now 6dof_spring2 with per-axis limits changed";
constexpr const char* CHANGED_DRIVES =
    "joints with drives Bullet has no form for, now 6dof_spring2 springs and motors changed";

enum class FormFault { none, bad_axis, open_or_soft };

// The entry's limits and drives as written; a limit or drive of an axis
// other than 0, 1 or 2 is a fault of the file.
FormFault read_joint_form(simdjson::dom::element description, JointForm& form);

// Whether the constraint's glTF form is the joint's, in any order.
bool has_form(const Constraint& constraint, const FrameMapping& mapping, double time_step, const JointForm& form);

// The kind, limits and fields of a joint of limits that Bullet can hold
// (frames and state untouched); `changes` gets the report's kinds of what
// the kind cannot hold exactly.
void match_joint(const JointForm& form, const FrameMapping& mapping, double time_step, Constraint& constraint,
                 std::vector<const char*>& changes);

}  // namespace morvex

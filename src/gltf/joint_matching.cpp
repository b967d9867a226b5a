#include "gltf/joint_matching.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string_view>
#include <tuple>

#include "scene/constraint_fields.h"

namespace morvex {
namespace {

using simdjson::dom::element;

constexpr double AGREEMENT = 1e-5;

bool agrees(double a, double b) { return std::fabs(a - b) <= AGREEMENT * std::fmax(1.0, std::fabs(b)); }

// The scene axis that maps to a glTF axis.
int scene_axis(const FrameMapping& mapping, int gltf_axis) {
    for (int i = 0; i < 3; ++i)
        if (mapping.axis[i] == gltf_axis) return i;
    return 0;
}

bool is_lock(const JointLimit& limit) {
    return limit.has_max && limit.max == 0.0 && (!limit.has_min || limit.min == 0.0);
}

// Limits and drives in one order, whatever order a writer chose, and the
// locked axes of each kind as one lock: three locked linear axes are a point
// held, two locked angular axes a cone of 0. A distance or cone limit's lower
// bound of 0 or less is no bound: its measure is never below 0.
JointForm canonical(JointForm form) {
    JointLimit locks[2];
    std::vector<JointLimit> limits;
    for (JointLimit& limit : form.limits) {
        if (!is_lock(limit)) {
            std::sort(limit.axes.begin(), limit.axes.end());
            if (limit.axes.size() > 1 && limit.has_min && limit.min <= 0.0) limit.has_min = false;
            limits.push_back(limit);
            continue;
        }
        std::vector<int>& axes = locks[limit.angular].axes;
        axes.insert(axes.end(), limit.axes.begin(), limit.axes.end());
    }
    for (const bool angular : {false, true}) {
        JointLimit& lock = locks[angular];
        if (lock.axes.empty()) continue;
        std::sort(lock.axes.begin(), lock.axes.end());
        lock.axes.erase(std::unique(lock.axes.begin(), lock.axes.end()), lock.axes.end());
        lock.angular = angular;
        lock.has_max = true;
        limits.push_back(lock);
    }
    form.limits = limits;
    std::sort(form.limits.begin(), form.limits.end(), [](const JointLimit& a, const JointLimit& b) {
        return std::tie(a.angular, a.axes, a.min, a.max) < std::tie(b.angular, b.axes, b.min, b.max);
    });
    std::sort(form.drives.begin(), form.drives.end(), [](const JointDrive& a, const JointDrive& b) {
        return std::tie(a.angular, a.axis, a.has_position, a.has_velocity) <
               std::tie(b.angular, b.axis, b.has_position, b.has_velocity);
    });
    return form;
}

// What the candidate's glTF form is; its own form must be the joint's for an exact match.
struct Matcher {
    const JointForm& form;
    const FrameMapping& mapping;
    double time_step;
    JointForm wanted;

    bool matches(const Constraint& candidate) const {
        std::vector<std::string> unsaid;
        return same_form(canonical(joint_form(candidate, mapping, time_step, unsaid)), wanted);
    }
    const JointLimit* limit_1d(bool angular, int gltf_axis) const {
        for (const JointLimit& limit : form.limits)
            if (limit.angular == angular && limit.axes.size() == 1 && limit.axes[0] == gltf_axis) return &limit;
        return nullptr;
    }
    const JointLimit* limit_of(bool angular, std::size_t axes) const {
        for (const JointLimit& limit : form.limits)
            if (limit.angular == angular && limit.axes.size() == axes) return &limit;
        return nullptr;
    }
    const JointDrive* velocity_drive(bool angular, int gltf_axis) const {
        for (const JointDrive& drive : form.drives)
            if (drive.angular == angular && drive.axis == gltf_axis && drive.has_velocity && !drive.has_position)
                return &drive;
        return nullptr;
    }
};

// A 1D limit's range in the scene's terms, of a scene axis whose sign is given.
void range_of(const JointLimit& limit, double sign, bool angular, double& lower, double& upper) {
    const double unit = angular ? DEGREES_PER_RADIAN : 1.0;
    lower = std::fmin(sign * limit.min, sign * limit.max) * unit + 0.0;
    upper = std::fmax(sign * limit.min, sign * limit.max) * unit + 0.0;
}

bool try_hinge(const Matcher& matcher, Constraint& constraint) {
    Constraint candidate = constraint;
    HingeFields& hinge = candidate.record.fields.emplace<HingeFields>();
    // Locked linear axes, however grouped, are one lock in the canonical form.
    hinge.angular_only = std::none_of(matcher.wanted.limits.begin(), matcher.wanted.limits.end(), [](const JointLimit& limit) {
        return !limit.angular && limit.axes.size() == 3 && is_lock(limit);
    });
    const int axis = matcher.mapping.axis[2];
    const double sign = angle_sign(matcher.mapping, candidate, 2);
    if (const JointLimit* limit = matcher.limit_1d(true, axis)) range_of(*limit, sign, true, hinge.lower_limit, hinge.upper_limit);
    if (const JointDrive* motor = matcher.velocity_drive(true, axis)) {
        hinge.enable_angular_motor = true;
        hinge.motor_target_velocity = sign * motor->velocity_target + 0.0;
        hinge.max_motor_impulse = motor->has_max_force ? motor->max_force * matcher.time_step : FLT_MAX;
    }
    if (!matcher.matches(candidate)) return false;
    constraint = candidate;
    return true;
}

bool try_cone_twist(const Matcher& matcher, Constraint& constraint) {
    const JointLimit* cone = matcher.limit_of(true, 2);
    if (!cone || !cone->has_max) return false;
    Constraint candidate = constraint;
    ConeTwistFields& fields = candidate.record.fields.emplace<ConeTwistFields>();
    fields.swing_span1 = fields.swing_span2 = cone->max * DEGREES_PER_RADIAN;
    if (const JointLimit* twist = matcher.limit_1d(true, matcher.mapping.axis[0]))
        fields.twist_span = twist->max * DEGREES_PER_RADIAN;
    if (!matcher.matches(candidate)) return false;
    constraint = candidate;
    return true;
}

bool try_slider(const Matcher& matcher, Constraint& constraint) {
    Constraint candidate = constraint;
    SliderFields& fields = candidate.record.fields.emplace<SliderFields>();
    const int axis = matcher.mapping.axis[0];
    if (const JointLimit* linear = matcher.limit_1d(false, axis))
        range_of(*linear, matcher.mapping.sign[0], false, fields.linear_lower_limit, fields.linear_upper_limit);
    fields.angular_lower_limit = 1.0;
    fields.angular_upper_limit = -1.0;
    if (const JointLimit* angular = matcher.limit_1d(true, axis))
        range_of(*angular, angle_sign(matcher.mapping, candidate, 0), true, fields.angular_lower_limit,
                 fields.angular_upper_limit);
    if (!matcher.matches(candidate)) return false;
    constraint = candidate;
    return true;
}

bool try_kind(const Matcher& matcher, Constraint& constraint, ConstraintType type) {
    Constraint candidate = constraint;
    if (type == ConstraintType::point2point) candidate.record.fields.emplace<Point2PointFields>();
    if (type == ConstraintType::fixed) candidate.record.fields.emplace<FixedFields>();
    if (!matcher.matches(candidate)) return false;
    constraint = candidate;
    return true;
}

// Every limit as per-axis bounds: a distance limit as a box, a cone as
// bounds on both of its axes.
void per_axis_limits(const Matcher& matcher, Constraint& constraint, std::vector<const char*>& changes) {
    Limits& linear = constraint.linear_limits;
    Limits& angular = constraint.angular_limits;
    linear.lower = {1.0, 1.0, 1.0};
    linear.upper = {-1.0, -1.0, -1.0};
    const double free_angle = radians_to_degrees(1.0f);
    angular.lower = {free_angle, free_angle, free_angle};
    angular.upper = {-free_angle, -free_angle, -free_angle};
    for (const JointLimit& limit : matcher.form.limits) {
        Limits& bounds = limit.angular ? angular : linear;
        for (const int gltf_axis : limit.axes) {
            const int i = scene_axis(matcher.mapping, gltf_axis);
            const double sign = limit.angular ? angle_sign(matcher.mapping, constraint, i) : matcher.mapping.sign[i];
            double lower = 0.0, upper = 0.0;
            if (limit.axes.size() == 1) {
                range_of(limit, sign, limit.angular, lower, upper);
            } else {
                const double reach = limit.has_max ? limit.max : 0.0;
                range_of(JointLimit{limit.angular, {gltf_axis}, true, true, -reach, reach, false}, 1.0, limit.angular,
                         lower, upper);
                if (reach != 0.0) changes.push_back(limit.angular ? CHANGED_CONES : CHANGED_DISTANCES);
            }
            component(bounds.lower, i) = lower;
            component(bounds.upper, i) = upper;
        }
    }
}

// Drives as Bullet's springs and velocity motors of a 6dof spring 2.
void spring2_drives(const Matcher& matcher, Constraint& constraint, std::vector<const char*>& changes) {
    SixDofSpring2Fields& fields = std::get<SixDofSpring2Fields>(constraint.record.fields);
    for (const JointDrive& drive : matcher.form.drives) {
        const int i = scene_axis(matcher.mapping, drive.axis);
        const bool angular = drive.angular;
        const double sign = angular ? angle_sign(matcher.mapping, constraint, i) : matcher.mapping.sign[i];
        if (drive.has_position) {
            (angular ? fields.angular_enable_spring : fields.linear_enable_spring)[i] = true;
            component(angular ? fields.angular_spring_stiffness : fields.linear_spring_stiffness, i) = drive.stiffness;
            component(angular ? fields.angular_spring_damping : fields.linear_spring_damping, i) = drive.damping;
            component(angular ? fields.angular_equilibrium_point : fields.linear_equilibrium_point, i) =
                sign * drive.position_target * (angular ? DEGREES_PER_RADIAN : 1.0) + 0.0;
            if (drive.acceleration || drive.has_max_force || drive.velocity_target != 0.0) changes.push_back(CHANGED_DRIVES);
            continue;
        }
        if (!drive.has_velocity) continue;
        (angular ? fields.angular_enable_motor : fields.linear_enable_motor)[i] = true;
        component(angular ? fields.angular_target_velocity : fields.linear_target_velocity, i) =
            sign * drive.velocity_target + 0.0;
        component(angular ? fields.angular_max_motor_force : fields.linear_max_motor_force, i) =
            drive.has_max_force ? drive.max_force : FLT_MAX;
        if (!drive.acceleration || !agrees(drive.damping, 1.0 / matcher.time_step)) changes.push_back(CHANGED_DRIVES);
    }
}

// What Bullet holds of a value: a 32-bit float, an angle 32-bit radians.
double held(double value, bool angle) {
    return angle ? radians_to_degrees(degrees_to_radians(value)) : static_cast<float>(value);
}

// One component at a time: Debian's GCC 12 at -O2 and -O3 vectorizes a Vec3 built of three
// such calls and drops the 32-bit rounding of one of its lanes.
void hold(Vec3& value, bool angle) {
    for (int i = 0; i < 3; ++i) component(value, i) = held(component(value, i), angle);
}

template <typename Fields>
void hold_fields(Fields& fields) {
    for (const FieldKey<Fields>& entry : field_keys(fields)) {
        if (entry.number) fields.*entry.number = held(fields.*entry.number, entry.angle);
        if (entry.vector) hold(fields.*entry.vector, entry.angle);
    }
}

// The constraint's numbers as Bullet holds them, so that it comes back the same from Bullet's files.
void hold_numbers(Constraint& constraint) {
    for (const bool angular : {false, true}) {
        Limits& limits = angular ? constraint.angular_limits : constraint.linear_limits;
        hold(limits.lower, angular);
        hold(limits.upper, angular);
    }
    std::visit([](auto& fields) { hold_fields(fields); }, constraint.record.fields);
}

bool axis_of(element value, int& axis) {
    std::int64_t index = 0;
    if (value.get(index) != simdjson::SUCCESS || index < 0 || index > 2) return false;
    axis = static_cast<int>(index);
    return true;
}

FormFault read_limit(element item, JointLimit& limit) {
    simdjson::dom::array axes;
    limit.angular = item["angularAxes"].get(axes) == simdjson::SUCCESS;
    if (!limit.angular && item["linearAxes"].get(axes) != simdjson::SUCCESS) return FormFault::bad_axis;
    if (axes.size() == 0 || axes.size() > 3) return FormFault::bad_axis;
    for (element axis_value : axes) {
        int axis = 0;
        if (!axis_of(axis_value, axis)) return FormFault::bad_axis;
        limit.axes.push_back(axis);
    }
    limit.has_min = item["min"].get(limit.min) == simdjson::SUCCESS;
    limit.has_max = item["max"].get(limit.max) == simdjson::SUCCESS;
    limit.soft = item["stiffness"].error() == simdjson::SUCCESS;
    // Bullet holds a range of both bounds, or a distance or a cone up to a reach.
    if (limit.soft || !limit.has_max || (limit.axes.size() == 1 && !limit.has_min)) return FormFault::open_or_soft;
    return FormFault::none;
}

FormFault read_drive(element item, JointDrive& drive) {
    std::string_view type, mode;
    element axis_value;
    if (item["axis"].get(axis_value) != simdjson::SUCCESS || !axis_of(axis_value, drive.axis)) return FormFault::bad_axis;
    drive.angular = item["type"].get(type) == simdjson::SUCCESS && type == "angular";
    drive.acceleration = item["mode"].get(mode) == simdjson::SUCCESS && mode == "acceleration";
    drive.has_max_force = item["maxForce"].get(drive.max_force) == simdjson::SUCCESS;
    drive.has_position = item["positionTarget"].get(drive.position_target) == simdjson::SUCCESS;
    if (item["stiffness"].get(drive.stiffness) == simdjson::SUCCESS) drive.has_position = true;
    drive.has_velocity = item["velocityTarget"].get(drive.velocity_target) == simdjson::SUCCESS;
    if (item["damping"].get(drive.damping) == simdjson::SUCCESS) drive.has_velocity = true;
    return FormFault::none;
}

// The most specific kind whose glTF form the joint's is; else a 6dof spring 2 of what it holds.
void match_kind(const JointForm& form, const FrameMapping& mapping, double time_step, Constraint& constraint,
                std::vector<const char*>& changes) {
    const Matcher matcher{form, mapping, time_step, canonical(form)};
    if (try_kind(matcher, constraint, ConstraintType::point2point) || try_kind(matcher, constraint, ConstraintType::fixed) ||
        try_hinge(matcher, constraint) || try_cone_twist(matcher, constraint) || try_slider(matcher, constraint))
        return;
    Constraint candidate = constraint;
    candidate.record.fields.emplace<SixDofFields>();
    std::vector<const char*> ignored;
    per_axis_limits(matcher, candidate, ignored);
    if (matcher.matches(candidate)) {
        constraint = candidate;
        return;
    }
    candidate.record.fields.emplace<SixDofSpring2Fields>();
    per_axis_limits(matcher, candidate, changes);
    spring2_drives(matcher, candidate, changes);
    std::sort(changes.begin(), changes.end());
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    constraint = candidate;
}

}  // namespace

FormFault read_joint_form(element description, JointForm& form) {
    FormFault fault = FormFault::none;
    simdjson::dom::array items;
    if (description["limits"].get(items) == simdjson::SUCCESS) {
        for (element item : items) {
            JointLimit limit;
            const FormFault found = read_limit(item, limit);
            if (found == FormFault::bad_axis) return found;
            if (found != FormFault::none) fault = found;
            form.limits.push_back(limit);
        }
    }
    if (description["drives"].get(items) == simdjson::SUCCESS) {
        for (element item : items) {
            JointDrive drive;
            if (read_drive(item, drive) != FormFault::none) return FormFault::bad_axis;
            form.drives.push_back(drive);
        }
    }
    return fault;
}

bool has_form(const Constraint& constraint, const FrameMapping& mapping, double time_step, const JointForm& form) {
    return Matcher{form, mapping, time_step, canonical(form)}.matches(constraint);
}

void match_joint(const JointForm& form, const FrameMapping& mapping, double time_step, Constraint& constraint,
                 std::vector<const char*>& changes) {
    match_kind(form, mapping, time_step, constraint, changes);
    hold_numbers(constraint);
}

}  // namespace morvex

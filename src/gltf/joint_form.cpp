#include "gltf/joint_form.h"

#include <cfloat>
#include <cmath>

#include "gltf/json_output.h"
#include "gltf/limit_signs.h"
#include "scene/constraint_fields.h"

namespace morvex {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double AGREEMENT = 1e-5;

double radians(double degrees) { return degrees / DEGREES_PER_RADIAN; }

// Adding 0 turns a reversed bound of 0 into 0, not -0.
JointLimit ranged(bool angular, int axis, double sign, double lower, double upper) {
    const double a = sign * lower + 0.0, b = sign * upper + 0.0;
    JointLimit limit;
    limit.angular = angular;
    limit.axes = {axis};
    limit.has_min = limit.has_max = true;
    limit.min = std::fmin(a, b);
    limit.max = std::fmax(a, b);
    return limit;
}

JointLimit locked(bool angular, std::vector<int> axes) {
    JointLimit limit;
    limit.angular = angular;
    limit.axes = std::move(axes);
    limit.has_min = limit.has_max = true;
    return limit;
}

struct FormBuilder {
    const Constraint& constraint;
    const FrameMapping& mapping;
    double time_step;
    std::vector<std::string>& unsaid;
    JointForm form;

    int axis(int scene_axis) const { return mapping.axis[scene_axis]; }
    double sign(int scene_axis, bool angular) const {
        return angular ? angle_sign(mapping, constraint, scene_axis) : mapping.sign[scene_axis];
    }
    // A scene axis's range, lower above upper leaving it free; angles in degrees.
    void axis_range(int scene_axis, bool angular, double lower, double upper) {
        if (!(lower <= upper)) return;
        const double unit = angular ? 1.0 / DEGREES_PER_RADIAN : 1.0;
        form.limits.push_back(ranged(angular, axis(scene_axis), sign(scene_axis, angular), lower * unit, upper * unit));
    }
    void per_axis(const Limits& linear, const Limits& angular) {
        for (const bool is_angular : {false, true}) {
            const Limits& bounds = is_angular ? angular : linear;
            for (int i = 0; i < 3; ++i)
                axis_range(i, is_angular, component(bounds.lower, i), component(bounds.upper, i));
        }
    }
    // Bullet's velocity motor: the impulse that reaches the target velocity
    // within one step, at most the given one, is an acceleration of
    // (target - current) / step, a damping of 1 / step.
    void velocity_motor(int scene_axis, bool angular, double target_velocity, double max_force) {
        JointDrive drive;
        drive.angular = angular;
        drive.axis = axis(scene_axis);
        drive.acceleration = true;
        // An unbounded motor says no most.
        drive.has_max_force = std::isfinite(max_force);
        drive.max_force = std::fabs(max_force);
        drive.has_velocity = true;
        drive.velocity_target = sign(scene_axis, angular) * target_velocity + 0.0;
        drive.damping = 1.0 / time_step;
        form.drives.push_back(drive);
    }
    void spring(int scene_axis, bool angular, double stiffness, double damping, double equilibrium) {
        JointDrive drive;
        drive.angular = angular;
        drive.axis = axis(scene_axis);
        drive.has_position = true;
        drive.stiffness = stiffness;
        drive.position_target = sign(scene_axis, angular) * (angular ? radians(equilibrium) : equilibrium) + 0.0;
        if (damping > 0.0) {
            drive.has_velocity = true;
            drive.damping = damping;
        }
        form.drives.push_back(drive);
    }
    void say(const char* what) { unsaid.emplace_back(what); }
};

bool differs(const Vec3& value, double fallback) {
    return value.x != fallback || value.y != fallback || value.z != fallback;
}

// Euler angles and the extension's twists agree where at most one axis turns.
void check_euler_limits(FormBuilder& builder, const Limits& angular) {
    int turning = 0, limited = 0;
    for (int i = 0; i < 3; ++i) {
        const double lower = component(angular.lower, i), upper = component(angular.upper, i);
        turning += !(lower == upper);
        limited += lower <= upper;
    }
    if (turning > 1 && limited > 0) builder.say("Euler-angle limits on more than one axis");
}

void six_dof_spring_drives(FormBuilder& builder, const SixDofSpringFields& fields) {
    bool any = false;
    for (const bool angular : {false, true}) {
        for (int i = 0; i < 3; ++i) {
            if (!(angular ? fields.angular_spring_enabled : fields.linear_spring_enabled)[i]) continue;
            any = true;
            builder.spring(i, angular, component(angular ? fields.angular_spring_stiffness : fields.linear_spring_stiffness, i),
                           0.0, component(angular ? fields.angular_equilibrium_point : fields.linear_equilibrium_point, i));
        }
    }
    if (any) builder.say("spring damping (a factor of Bullet's, not a damping)");
}

void six_dof_spring2_drives(FormBuilder& builder, const SixDofSpring2Fields& fields) {
    const SixDofSpring2Fields defaults;
    bool servo = false;
    for (const bool angular : {false, true}) {
        for (int i = 0; i < 3; ++i) {
            const auto pick = [angular, i](const Vec3& linear, const Vec3& angular_value) {
                return component(angular ? angular_value : linear, i);
            };
            if ((angular ? fields.angular_enable_spring : fields.linear_enable_spring)[i]) {
                builder.spring(i, angular, pick(fields.linear_spring_stiffness, fields.angular_spring_stiffness),
                               pick(fields.linear_spring_damping, fields.angular_spring_damping),
                               pick(fields.linear_equilibrium_point, fields.angular_equilibrium_point));
            }
            if (!(angular ? fields.angular_enable_motor : fields.linear_enable_motor)[i]) continue;
            if ((angular ? fields.angular_servo_motor : fields.linear_servo_motor)[i]) {
                servo = true;
                continue;
            }
            builder.velocity_motor(i, angular, pick(fields.linear_target_velocity, fields.angular_target_velocity),
                                   pick(fields.linear_max_motor_force, fields.angular_max_motor_force));
        }
    }
    if (servo) builder.say("servo motors");
    if (differs(fields.linear_bounce, 0.0) || differs(fields.angular_bounce, 0.0)) builder.say("bounce");
    const bool erp_cfm = differs(fields.linear_stop_erp, defaults.linear_stop_erp.x) ||
                         differs(fields.angular_stop_erp, defaults.angular_stop_erp.x) ||
                         differs(fields.linear_stop_cfm, 0.0) || differs(fields.angular_stop_cfm, 0.0) ||
                         differs(fields.linear_motor_erp, defaults.linear_motor_erp.x) ||
                         differs(fields.angular_motor_erp, defaults.angular_motor_erp.x) ||
                         differs(fields.linear_motor_cfm, 0.0) || differs(fields.angular_motor_cfm, 0.0);
    if (erp_cfm) builder.say("stop and motor ERP and CFM");
    if (fields.rotate_order != 0) builder.say("rotation order");
}

void hinge_form(FormBuilder& builder, const HingeFields& fields) {
    if (!fields.angular_only) builder.form.limits.push_back(locked(false, {0, 1, 2}));
    builder.form.limits.push_back(locked(true, {builder.axis(0), builder.axis(1)}));
    builder.axis_range(2, true, fields.lower_limit, fields.upper_limit);
    if (fields.enable_angular_motor)
        builder.velocity_motor(2, true, fields.motor_target_velocity, fields.max_motor_impulse / builder.time_step);
    const HingeFields defaults;
    if (fields.limit_softness != defaults.limit_softness || fields.bias_factor != defaults.bias_factor ||
        fields.relaxation_factor != defaults.relaxation_factor)
        builder.say("limit softness, bias and relaxation factors");
}

// A span of 0 up to half a turn limits; Bullet's default of 1e18 rad does not.
bool limiting_span(double degrees) { return degrees >= 0.0 && radians(degrees) < PI; }

void cone_twist_form(FormBuilder& builder, const ConeTwistFields& fields) {
    builder.form.limits.push_back(locked(false, {0, 1, 2}));
    const bool span1 = limiting_span(fields.swing_span1), span2 = limiting_span(fields.swing_span2);
    if (span1 || span2) {
        // A cone's angle is never below 0, so its lower bound of -max bounds nothing, but readers
        // that take a 2D limit as one per axis (Babylon.js's) hold each within the span.
        const double degrees = span1 && span2 ? std::fmin(fields.swing_span1, fields.swing_span2)
                                              : span1 ? fields.swing_span1 : fields.swing_span2;
        JointLimit cone = ranged(true, builder.axis(1), 1.0, -radians(degrees), radians(degrees));
        cone.axes.push_back(builder.axis(2));
        builder.form.limits.push_back(cone);
    }
    if (fields.swing_span1 != fields.swing_span2)
        builder.say("unequal swing spans (the cone is the smaller)");
    if (limiting_span(fields.twist_span)) {
        const double twist = radians(fields.twist_span);
        builder.form.limits.push_back(ranged(true, builder.axis(0), 1.0, -twist, twist));
    }
    const ConeTwistFields defaults;
    if (fields.limit_softness != defaults.limit_softness || fields.bias_factor != defaults.bias_factor ||
        fields.relaxation_factor != defaults.relaxation_factor || fields.damping != defaults.damping)
        builder.say("limit softness, bias and relaxation factors and damping");
}

void slider_form(FormBuilder& builder, const SliderFields& fields) {
    builder.axis_range(0, false, fields.linear_lower_limit, fields.linear_upper_limit);
    for (int i = 1; i < 3; ++i) builder.axis_range(i, false, 0.0, 0.0);
    builder.axis_range(0, true, fields.angular_lower_limit, fields.angular_upper_limit);
    for (int i = 1; i < 3; ++i) builder.axis_range(i, true, 0.0, 0.0);
}

void state_unsaid(FormBuilder& builder, const ConstraintState& state) {
    const ConstraintState defaults;
    if (!state.enabled) builder.say("disabled state");
    if (state.breaking_impulse_threshold != defaults.breaking_impulse_threshold)
        builder.say("breaking impulse threshold");
    if (state.solver_iterations != defaults.solver_iterations) builder.say("solver iterations");
}

void append_axes(std::string& text, const std::vector<int>& axes) {
    text += '[';
    for (std::size_t i = 0; i < axes.size(); ++i) text += (i ? "," : "") + std::to_string(axes[i]);
    text += ']';
}

bool append_member(std::string& text, const char* key, double value) {
    text += std::string(",\"") + key + "\":";
    return append_number(text, value);
}

bool agrees(double a, double b) { return std::fabs(a - b) <= AGREEMENT * std::fmax(1.0, std::fabs(b)); }

bool same_limit(const JointLimit& a, const JointLimit& b) {
    return a.angular == b.angular && a.axes == b.axes && a.has_min == b.has_min && a.has_max == b.has_max &&
           a.soft == b.soft && (!a.has_min || agrees(a.min, b.min)) && (!a.has_max || agrees(a.max, b.max));
}

bool same_drive(const JointDrive& a, const JointDrive& b) {
    return a.angular == b.angular && a.axis == b.axis && a.acceleration == b.acceleration &&
           a.has_max_force == b.has_max_force && a.has_position == b.has_position && a.has_velocity == b.has_velocity &&
           (!a.has_max_force || agrees(a.max_force, b.max_force)) &&
           (!a.has_position || (agrees(a.position_target, b.position_target) && agrees(a.stiffness, b.stiffness))) &&
           (!a.has_velocity || (agrees(a.velocity_target, b.velocity_target) && agrees(a.damping, b.damping)));
}

}  // namespace

double angle_sign(const FrameMapping& mapping, const Constraint& constraint, int scene_axis) {
    const double six_dof = limit_sign(mapping, scene_axis, true);
    const ConstraintFields& fields = constraint.record.fields;
    if (std::holds_alternative<SliderFields>(fields)) return -six_dof;
    if (const HingeFields* hinge = std::get_if<HingeFields>(&fields)) return hinge->use_reference_frame_a ? -six_dof : six_dof;
    return six_dof;
}

JointForm joint_form(const Constraint& constraint, const FrameMapping& mapping, double time_step,
                     std::vector<std::string>& unsaid) {
    FormBuilder builder{constraint, mapping, time_step, unsaid, {}};
    const ConstraintFields& fields = constraint.record.fields;
    state_unsaid(builder, constraint.record.state);
    switch (constraint_type(constraint.record)) {
        case ConstraintType::six_dof:
        case ConstraintType::six_dof_spring:
        case ConstraintType::six_dof_spring2:
            builder.per_axis(constraint.linear_limits, constraint.angular_limits);
            check_euler_limits(builder, constraint.angular_limits);
            if (const auto* springs = std::get_if<SixDofSpringFields>(&fields)) six_dof_spring_drives(builder, *springs);
            if (const auto* springs2 = std::get_if<SixDofSpring2Fields>(&fields)) six_dof_spring2_drives(builder, *springs2);
            break;
        case ConstraintType::fixed:
            builder.per_axis(Limits{}, Limits{});
            break;
        case ConstraintType::hinge:
            hinge_form(builder, std::get<HingeFields>(fields));
            break;
        case ConstraintType::point2point:
            builder.form.limits.push_back(locked(false, {0, 1, 2}));
            break;
        case ConstraintType::slider:
            slider_form(builder, std::get<SliderFields>(fields));
            break;
        case ConstraintType::cone_twist:
            cone_twist_form(builder, std::get<ConeTwistFields>(fields));
            break;
        case ConstraintType::gear:
            builder.say("gearing (the extension has no gear: a joint without limits)");
            break;
    }
    return builder.form;
}

bool append_joint_form(std::string& text, const JointForm& form) {
    // glTF's arrays hold at least one item: an empty one is left out.
    bool finite = true;
    for (std::size_t i = 0; i < form.limits.size(); ++i) {
        const JointLimit& limit = form.limits[i];
        text += std::string(i ? "," : "\"limits\":[") + "{\"" + (limit.angular ? "angularAxes" : "linearAxes") + "\":";
        append_axes(text, limit.axes);
        if (limit.has_min) finite = append_member(text, "min", limit.min) && finite;
        if (limit.has_max) finite = append_member(text, "max", limit.max) && finite;
        text += '}';
    }
    if (!form.limits.empty()) text += ']';
    if (form.drives.empty()) return finite;
    text += form.limits.empty() ? "\"drives\":[" : ",\"drives\":[";
    for (std::size_t i = 0; i < form.drives.size(); ++i) {
        const JointDrive& drive = form.drives[i];
        text += std::string(i ? "," : "") + "{\"type\":\"" + (drive.angular ? "angular" : "linear") + "\",\"mode\":\"" +
                (drive.acceleration ? "acceleration" : "force") + "\",\"axis\":" + std::to_string(drive.axis);
        if (drive.has_max_force) finite = append_member(text, "maxForce", drive.max_force) && finite;
        if (drive.has_position) {
            finite = append_member(text, "positionTarget", drive.position_target) && finite;
            finite = append_member(text, "stiffness", drive.stiffness) && finite;
        }
        if (drive.has_velocity) {
            finite = append_member(text, "velocityTarget", drive.velocity_target) && finite;
            finite = append_member(text, "damping", drive.damping) && finite;
        }
        text += '}';
    }
    text += ']';
    return finite;
}

bool same_form(const JointForm& a, const JointForm& b) {
    if (a.limits.size() != b.limits.size() || a.drives.size() != b.drives.size()) return false;
    for (std::size_t i = 0; i < a.limits.size(); ++i)
        if (!same_limit(a.limits[i], b.limits[i])) return false;
    for (std::size_t i = 0; i < a.drives.size(); ++i)
        if (!same_drive(a.drives[i], b.drives[i])) return false;
    return true;
}

}  // namespace morvex

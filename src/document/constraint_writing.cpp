#include "document/constraint_writing.h"

#include "document/value_writing.h"

namespace morvex {
namespace {

// A dict of two keys, as limits and transforms are.
PyRef make_pair(const PyRef& first_key, PyRef first, const PyRef& second_key, PyRef second) {
    PyRef dict(PyDict_New());
    if (!dict || !set_item(dict.get(), first_key, std::move(first)) ||
        !set_item(dict.get(), second_key, std::move(second)))
        return PyRef();
    return dict;
}

PyRef make_limits(const DocumentKeys& keys, const Limits& limits) {
    return make_pair(keys.upper, make_vec3(limits.upper), keys.lower, make_vec3(limits.lower));
}

bool write_bodies(const DocumentKeys& keys, const Constraint& constraint, PyObject* target) {
    const ConstraintRecord& record = constraint.record;
    return (!record.has_body_a || set_item(target, keys.body_a_name, make_text(constraint.body_a_name))) &&
           (!record.has_body_b || set_item(target, keys.body_b_name, make_text(constraint.body_b_name)));
}

bool write_frames(const DocumentKeys& keys, const Constraint& constraint, PyObject* target) {
    const ConstraintRecord& record = constraint.record;
    if (!record.has_frames) return set_item(target, keys.transform, make_transform(keys, constraint.transform));
    if (constraint_type(record) == ConstraintType::point2point)
        return set_item(target, keys.constraint.pivot_in_a, make_vec3(record.frame_in_a.translation)) &&
               set_item(target, keys.constraint.pivot_in_b, make_vec3(record.frame_in_b.translation));
    return set_item(target, keys.constraint.frame_in_a, make_transform(keys, record.frame_in_a)) &&
           set_item(target, keys.constraint.frame_in_b, make_transform(keys, record.frame_in_b));
}

bool write_state(const DocumentKeys& keys, const ConstraintState& state, PyObject* target) {
    const ConstraintState defaults;
    const ConstraintKeys& names = keys.constraint;
    return (state.enabled == defaults.enabled || set_item(target, names.enabled, make_flag(state.enabled))) &&
           (state.disable_collisions == defaults.disable_collisions ||
            set_item(target, names.disable_collisions, make_flag(state.disable_collisions))) &&
           (state.breaking_impulse_threshold == defaults.breaking_impulse_threshold ||
            set_item(target, names.breaking_impulse_threshold, make_float(state.breaking_impulse_threshold))) &&
           (state.solver_iterations == defaults.solver_iterations ||
            set_item(target, names.solver_iterations, make_integer(state.solver_iterations)));
}

template <typename Fields>
bool write_kind(const DocumentKeys& keys, const Fields& fields, PyObject* target) {
    const Fields defaults;
    const PyRef* names = kind_keys(keys.constraint, fields);
    const auto& table = field_keys(fields);
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const FieldKey<Fields>& entry = table[i];
        if (!entry.key) continue;
        if (entry.flag) {
            if (fields.*entry.flag != defaults.*entry.flag &&
                !set_item(target, names[i], make_flag(fields.*entry.flag)))
                return false;
        } else if (fields.*entry.number != defaults.*entry.number &&
                   !set_item(target, names[i], make_float(fields.*entry.number))) {
            return false;
        }
    }
    return true;
}

}  // namespace

PyRef make_transform(const DocumentKeys& keys, const Transform& transform) {
    return make_pair(keys.translation, make_vec3(transform.translation), keys.basis, make_basis(transform.basis));
}

bool write_recorded_constraint(const DocumentKeys& keys, const Constraint& constraint, PyObject* target) {
    const ConstraintRecord& record = constraint.record;
    const ConstraintType type = constraint_type(record);
    if (type != ConstraintType::six_dof && !set_item(target, keys.type, make_enum_name(type))) return false;
    if (!write_bodies(keys, constraint, target) || !write_frames(keys, constraint, target)) return false;
    if (type == ConstraintType::six_dof &&
        (!set_item(target, keys.linear_limits, make_limits(keys, constraint.linear_limits)) ||
         !set_item(target, keys.angular_limits, make_limits(keys, constraint.angular_limits))))
        return false;
    return write_state(keys, record.state, target) &&
           std::visit([&](const auto& fields) { return write_kind(keys, fields, target); }, record.fields);
}

}  // namespace morvex

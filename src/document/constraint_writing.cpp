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
    return make_pair(keys.upper, make_vec3(keys.values, limits.upper), keys.lower,
                     make_vec3(keys.values, limits.lower));
}

bool write_bodies(const DocumentKeys& keys, const Constraint& constraint, PyObject* target) {
    const ConstraintRecord& record = constraint.record;
    return (!record.has_body_a || set_item(target, keys.body_a_name, make_text(constraint.body_a_name))) &&
           (!record.has_body_b || set_item(target, keys.body_b_name, make_text(constraint.body_b_name)));
}

bool write_frames(const DocumentKeys& keys, const Constraint& constraint, PyObject* target) {
    const ConstraintRecord& record = constraint.record;
    if (!record.has_frames) return set_item(target, keys.transform, make_transform(keys, constraint.transform));
    if (constraint_type(record) == ConstraintType::gear) return true;
    if (constraint_type(record) == ConstraintType::point2point)
        return set_item(target, keys.constraint.pivot_in_a, make_vec3(keys.values, record.frame_in_a.translation)) &&
               set_item(target, keys.constraint.pivot_in_b, make_vec3(keys.values, record.frame_in_b.translation));
    return set_item(target, keys.constraint.frame_in_a, make_transform(keys, record.frame_in_a)) &&
           set_item(target, keys.constraint.frame_in_b, make_transform(keys, record.frame_in_b));
}

PyRef make_flags(const Flags3& flags) {
    PyRef list(PyList_New(3));
    if (!list) return list;
    for (Py_ssize_t i = 0; i < 3; ++i) PyList_SET_ITEM(list.get(), i, PyBool_FromLong(flags[i]));
    return list;
}

bool operator==(const Vec3& a, const Vec3& b) { return same_vector(a, b); }

// Returns whether the value was set, or needed not be: it is the default.
template <typename Value, typename Maker>
bool set_unless(PyObject* target, const PyRef& key, const Value& value, const Value& default_value, Maker make) {
    return value == default_value || set_item(target, key, make(value));
}

PyRef make_bool(const bool& value) { return make_flag(value); }
PyRef make_int(const std::int32_t& value) { return make_integer(value); }

template <typename Fields>
bool write_field(const ValueCache& cache, PyObject* target, const PyRef& key, const FieldKey<Fields>& entry,
                 const Fields& fields, const Fields& defaults) {
    const auto make_vector = [&](const Vec3& value) { return make_vec3(cache, value); };
    const auto make_number = [&](double value) { return make_float(cache, value); };
    if (entry.required) return set_item(target, key, make_vector(fields.*entry.vector));
    if (entry.flag) return set_unless(target, key, fields.*entry.flag, defaults.*entry.flag, make_bool);
    if (entry.flags) return set_unless(target, key, fields.*entry.flags, defaults.*entry.flags, make_flags);
    if (entry.integer) return set_unless(target, key, fields.*entry.integer, defaults.*entry.integer, make_int);
    if (entry.vector) return set_unless(target, key, fields.*entry.vector, defaults.*entry.vector, make_vector);
    return set_unless(target, key, fields.*entry.number, defaults.*entry.number, make_number);
}

template <typename Fields>
bool write_kind(const DocumentKeys& keys, const Fields& fields, PyObject* target) {
    const Fields defaults;
    const PyRef* names = kind_keys(keys.constraint, fields);
    const auto& table = field_keys(fields);
    for (std::size_t i = 0; i < std::size(table); ++i)
        if (table[i].key && !write_field(keys.values, target, names[i], table[i], fields, defaults)) return false;
    return true;
}

}  // namespace

PyRef make_transform(const DocumentKeys& keys, const Transform& transform) {
    return make_pair(keys.translation, make_vec3(keys.values, transform.translation), keys.basis,
                     make_basis(keys.values, transform.basis));
}

bool write_recorded_constraint(const DocumentKeys& keys, const Constraint& constraint, PyObject* target) {
    const ConstraintRecord& record = constraint.record;
    const ConstraintType type = constraint_type(record);
    if (type != ConstraintType::six_dof && !set_item(target, keys.type, make_enum_name(keys.values, type)))
        return false;
    if (!write_bodies(keys, constraint, target) || !write_frames(keys, constraint, target)) return false;
    if (has_six_dof_limits(type) &&
        (!set_item(target, keys.linear_limits, make_limits(keys, constraint.linear_limits)) ||
         !set_item(target, keys.angular_limits, make_limits(keys, constraint.angular_limits))))
        return false;
    return write_kind(keys, record.state, target) &&
           std::visit([&](const auto& fields) { return write_kind(keys, fields, target); }, record.fields);
}

}  // namespace morvex

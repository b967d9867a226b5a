#include "document/constraint_reading.h"

#include "document/scene_reading.h"

namespace morvex {
namespace {

bool read_angle_limits(DocumentReader& reader, Limits& limits) {
    return read_required(reader, reader.keys.upper, read_double3, limits.upper) &&
           read_required(reader, reader.keys.lower, read_double3, limits.lower);
}

// A name that may be left out; `present` says whether it was there.
bool read_optional_name(DocumentReader& reader, const PyRef& key, std::string& name, bool& present) {
    PyObject* value = lookup(reader, key);
    if (reader.error_type) return false;
    present = value != nullptr;
    return !present || read_element(reader, key, value, read_string, name);
}

bool read_pivot(DocumentReader& reader, const PyRef& key, Transform& frame) {
    frame = Transform{};
    return read_required(reader, key, read_float3, frame.translation);
}

// A point2point has pivots; the others both frames, or physics-01's
// world-space transform.
bool read_frames(DocumentReader& reader, ConstraintType type, Constraint& constraint) {
    const ConstraintKeys& keys = *reader.constraint_keys;
    ConstraintRecord& record = constraint.record;
    if (type == ConstraintType::gear) {
        record.has_frames = true;
        return true;
    }
    if (type == ConstraintType::point2point) {
        record.has_frames = true;
        return read_pivot(reader, keys.pivot_in_a, record.frame_in_a) &&
               read_pivot(reader, keys.pivot_in_b, record.frame_in_b);
    }
    PyObject* frame = lookup(reader, keys.frame_in_a);
    if (reader.error_type) return false;
    record.has_frames = frame != nullptr;
    if (!record.has_frames) return read_required(reader, reader.keys.transform, read_transform, constraint.transform);
    return read_element(reader, keys.frame_in_a, frame, read_transform, record.frame_in_a) &&
           read_required(reader, keys.frame_in_b, read_transform, record.frame_in_b);
}

// Limits given with frames keep their angles in doubles; with a world-space
// transform they are physics-01's.
bool read_six_dof_limits(DocumentReader& reader, Constraint& constraint) {
    const ValueReader<Limits> read_angles = constraint.record.has_frames ? read_angle_limits : read_limits;
    return read_optional(reader, reader.keys.linear_limits, read_limits, constraint.linear_limits, Limits{}) &&
           read_optional(reader, reader.keys.angular_limits, read_angles, constraint.angular_limits,
                         constraint.record.has_frames ? FREE_ROTATION : FREE_ROTATION_32);
}

bool read_flag3(DocumentReader& reader, Flags3& flags) {
    if (!check_type(reader, &PyList_Type)) return false;
    if (PyList_GET_SIZE(reader.current) != 3) return fail(reader, PyExc_TypeError, triple_length_message());
    bool items[3];
    if (!read_items(reader, read_flag, items)) return false;
    flags = {items[0], items[1], items[2]};
    return true;
}

template <typename Fields>
bool read_field(DocumentReader& reader, const PyRef& key, const FieldKey<Fields>& entry, Fields& fields,
                const Fields& defaults) {
    if (entry.required) return read_required(reader, key, read_float3, fields.*entry.vector);
    if (entry.flag) return read_optional(reader, key, read_flag, fields.*entry.flag, defaults.*entry.flag);
    if (entry.flags) return read_optional(reader, key, read_flag3, fields.*entry.flags, defaults.*entry.flags);
    if (entry.integer) return read_optional(reader, key, read_int32, fields.*entry.integer, defaults.*entry.integer);
    if (entry.vector)
        return read_optional(reader, key, entry.angle ? read_double3 : read_float3, fields.*entry.vector,
                             defaults.*entry.vector);
    return read_optional(reader, key, entry.angle ? read_double : read_float, fields.*entry.number,
                         defaults.*entry.number);
}

template <typename Fields>
bool read_kind(DocumentReader& reader, Fields& fields) {
    const Fields defaults;
    const PyRef* keys = kind_keys(*reader.constraint_keys, fields);
    const auto& table = field_keys(fields);
    for (std::size_t i = 0; i < std::size(table); ++i)
        if (table[i].key && !read_field(reader, keys[i], table[i], fields, defaults)) return false;
    return true;
}

}  // namespace

bool read_recorded_constraint(DocumentReader& reader, Constraint& constraint) {
    ConstraintRecord& record = constraint.record;
    ConstraintType type = ConstraintType::six_dof;
    if (!read_optional(reader, reader.keys.type, read_constraint_type, type, ConstraintType::six_dof) ||
        !read_optional_name(reader, reader.keys.body_a_name, constraint.body_a_name, record.has_body_a) ||
        !read_optional_name(reader, reader.keys.body_b_name, constraint.body_b_name, record.has_body_b) ||
        !read_frames(reader, type, constraint) || (has_six_dof_limits(type) && !read_six_dof_limits(reader, constraint)) ||
        !read_kind(reader, record.state))
        return false;
    start_fields(type, record.fields);
    return std::visit([&](auto& fields) { return read_kind(reader, fields); }, record.fields);
}

}  // namespace morvex

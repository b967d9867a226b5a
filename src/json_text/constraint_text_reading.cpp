#include "json_text/constraint_text_reading.h"

#include <algorithm>
#include <iterator>
#include <variant>

#include "scene/document_key_names.h"

namespace morvex {
namespace {

namespace keys = key_names;

bool read_angle_limits(TextReader& reader, Limits& limits) {
    return read_required(reader, keys::upper, read_double3, limits.upper) &&
           read_required(reader, keys::lower, read_double3, limits.lower);
}

bool read_pivot(TextReader& reader, const char* key, Transform& frame) {
    frame = Transform{};
    return read_required(reader, key, read_float3, frame.translation);
}

// A point2point has pivots; the others both frames, or physics-01's
// world-space transform.
bool read_frames(TextReader& reader, ConstraintType type, Constraint& constraint) {
    ConstraintRecord& record = constraint.record;
    if (type == ConstraintType::gear) {
        record.has_frames = true;
        return true;
    }
    if (type == ConstraintType::point2point) {
        record.has_frames = true;
        return read_pivot(reader, keys::pivot_in_a, record.frame_in_a) &&
               read_pivot(reader, keys::pivot_in_b, record.frame_in_b);
    }
    if (!read_present(reader, keys::frame_in_a, read_transform, record.frame_in_a, record.has_frames)) return false;
    if (!record.has_frames) return read_required(reader, keys::transform, read_transform, constraint.transform);
    return read_required(reader, keys::frame_in_b, read_transform, record.frame_in_b);
}

// A world-space transform beside the frames is not read, but its basis is
// looked at for doubtful values, as the package looks at every constraint's
// "transform"; the frames place the constraint afterwards.
void look_at_transform(TextReader& reader, Transform& transform) {
    simdjson::dom::element value;
    TextReader scratch;
    scratch.current = reader.current;
    if (!reader.doubtful_values || !lookup(scratch, keys::transform, value)) return;
    scratch.current = value;
    Vec3 basis[3];
    if (read_required(scratch, keys::basis, read_basis, basis)) std::copy(basis, basis + 3, transform.basis);
}

// Limits given with frames keep their angles in doubles; with a world-space
// transform they are physics-01's.
bool read_six_dof_limits(TextReader& reader, Constraint& constraint) {
    const TextValueReader<Limits> read_angles = constraint.record.has_frames ? read_angle_limits : read_limits;
    return read_optional(reader, keys::linear_limits, read_limits, constraint.linear_limits, Limits{}) &&
           read_optional(reader, keys::angular_limits, read_angles, constraint.angular_limits,
                         constraint.record.has_frames ? FREE_ROTATION : FREE_ROTATION_32);
}

template <typename Fields>
bool read_field(TextReader& reader, const FieldKey<Fields>& entry, Fields& fields, const Fields& defaults) {
    if (entry.required) return read_required(reader, entry.key, read_float3, fields.*entry.vector);
    if (entry.flag) return read_optional(reader, entry.key, read_flag, fields.*entry.flag, defaults.*entry.flag);
    if (entry.flags) return read_optional(reader, entry.key, read_flag3, fields.*entry.flags, defaults.*entry.flags);
    if (entry.integer)
        return read_optional(reader, entry.key, read_int32, fields.*entry.integer, defaults.*entry.integer);
    if (entry.vector)
        return read_optional(reader, entry.key, entry.angle ? read_double3 : read_float3, fields.*entry.vector,
                             defaults.*entry.vector);
    return read_optional(reader, entry.key, entry.angle ? read_double : read_number<double>, fields.*entry.number,
                         defaults.*entry.number);
}

template <typename Fields>
bool read_kind(TextReader& reader, Fields& fields) {
    const Fields defaults;
    for (const FieldKey<Fields>& entry : field_keys(fields))
        if (entry.key && !read_field(reader, entry, fields, defaults)) return false;
    return true;
}

}  // namespace

bool read_transform(TextReader& reader, Transform& transform) {
    return read_required(reader, keys::translation, read_float3, transform.translation) &&
           read_required(reader, keys::basis, read_basis, transform.basis);
}

bool read_limits(TextReader& reader, Limits& limits) {
    return read_required(reader, keys::upper, read_float3, limits.upper) &&
           read_required(reader, keys::lower, read_float3, limits.lower);
}

bool read_recorded_constraint(TextReader& reader, Constraint& constraint) {
    ConstraintRecord& record = constraint.record;
    ConstraintType type = ConstraintType::six_dof;
    if (!read_optional(reader, keys::type, read_enum<ConstraintType>, type, ConstraintType::six_dof) ||
        !read_present(reader, keys::body_a_name, read_string, constraint.body_a_name, record.has_body_a) ||
        !read_present(reader, keys::body_b_name, read_string, constraint.body_b_name, record.has_body_b) ||
        !read_frames(reader, type, constraint))
        return false;
    if (record.has_frames) look_at_transform(reader, constraint.transform);
    if ((has_six_dof_limits(type) && !read_six_dof_limits(reader, constraint)) ||
        !read_kind(reader, record.state))
        return false;
    start_fields(type, record.fields);
    return std::visit([&](auto& fields) { return read_kind(reader, fields); }, record.fields);
}

}  // namespace morvex

#include "json_text/constraint_text_writing.h"

#include <iterator>
#include <variant>

#include "json_text/text_members.h"
#include "scene/document_key_names.h"

namespace morvex {
namespace {

namespace keys = key_names;

bool write_bodies(TextWriter& writer, const Constraint& constraint) {
    const ConstraintRecord& record = constraint.record;
    return (!record.has_body_a || write_name_member(writer, keys::body_a_name, constraint.body_a_name)) &&
           (!record.has_body_b || write_name_member(writer, keys::body_b_name, constraint.body_b_name));
}

void write_frames(TextWriter& writer, const Constraint& constraint) {
    const ConstraintRecord& record = constraint.record;
    const ConstraintType type = constraint_type(record);
    if (!record.has_frames) {
        write_transform(writer, keys::transform, constraint.transform);
    } else if (type == ConstraintType::point2point) {
        write_vec3(writer, keys::pivot_in_a, record.frame_in_a.translation);
        write_vec3(writer, keys::pivot_in_b, record.frame_in_b.translation);
    } else if (type != ConstraintType::gear) {
        write_transform(writer, keys::frame_in_a, record.frame_in_a);
        write_transform(writer, keys::frame_in_b, record.frame_in_b);
    }
}

// The member under its key unless it is the default; a required one always.
template <typename Fields>
void write_field(TextWriter& writer, const FieldKey<Fields>& entry, const Fields& fields, const Fields& defaults) {
    if (entry.required) {
        write_vec3(writer, entry.key, fields.*entry.vector);
    } else if (entry.flag) {
        if (fields.*entry.flag != defaults.*entry.flag) write_flag(writer, entry.key, fields.*entry.flag);
    } else if (entry.flags) {
        if (fields.*entry.flags != defaults.*entry.flags) write_flags(writer, entry.key, fields.*entry.flags);
    } else if (entry.integer) {
        if (fields.*entry.integer != defaults.*entry.integer) write_integer(writer, entry.key, fields.*entry.integer);
    } else if (entry.vector) {
        if (!same_vector(fields.*entry.vector, defaults.*entry.vector))
            write_vec3(writer, entry.key, fields.*entry.vector);
    } else if (fields.*entry.number != defaults.*entry.number) {
        write_number(writer, entry.key, fields.*entry.number);
    }
}

template <typename Fields>
void write_kind(TextWriter& writer, const Fields& fields) {
    const Fields defaults;
    for (const FieldKey<Fields>& entry : field_keys(fields))
        if (entry.key) write_field(writer, entry, fields, defaults);
}

}  // namespace

bool write_recorded_constraint(TextWriter& writer, const Constraint& constraint) {
    const ConstraintRecord& record = constraint.record;
    const ConstraintType type = constraint_type(record);
    if (type != ConstraintType::six_dof) write_enum(writer, keys::type, type);
    if (!write_bodies(writer, constraint)) return false;
    write_frames(writer, constraint);
    if (has_six_dof_limits(type)) {
        write_limits(writer, keys::linear_limits, constraint.linear_limits);
        write_limits(writer, keys::angular_limits, constraint.angular_limits);
    }
    write_kind(writer, record.state);
    std::visit([&](const auto& fields) { write_kind(writer, fields); }, record.fields);
    return true;
}

}  // namespace morvex

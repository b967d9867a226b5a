#include "gltf/constraint_extras.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>

#include "gltf/json_output.h"
#include "scene/enum_names.h"

namespace morvex {
namespace {

using simdjson::dom::element;

struct ExtrasWriter {
    std::string& text;
    bool finite = true;

    void key(const char* name) {
        if (text.back() != '{') text += ',';
        text += std::string("\"") + name + "\":";
    }
    // Bullet's files hold infinite thresholds and the unset motor of a hinge: JSON has no such
    // numbers, so the extras name them.
    void number(const char* name, double value) {
        key(name);
        if (std::isfinite(value)) {
            append_number(text, value);
        } else {
            text += std::isnan(value) ? "\"NaN\"" : value > 0.0 ? "\"Infinity\"" : "\"-Infinity\"";
        }
    }
    void flag(const char* name, bool value) {
        key(name);
        text += value ? "true" : "false";
    }
    void triple(const char* name, const Vec3& value) {
        key(name);
        finite = append_triple(text, value) && finite;
    }
    void flags(const char* name, const Flags3& value) {
        key(name);
        text += std::string("[") + (value[0] ? "true" : "false") + "," + (value[1] ? "true" : "false") + "," +
                (value[2] ? "true" : "false") + "]";
    }
    void transform(const char* name, const Transform& value) {
        key(name);
        text += '{';
        triple("translation", value.translation);
        key("basis");
        text += '[';
        for (int i = 0; i < 3; ++i) {
            if (i) text += ',';
            finite = append_triple(text, value.basis[i]) && finite;
        }
        text += "]}";
    }
    void limits(const char* name, const Limits& value) {
        key(name);
        text += '{';
        triple("lower", value.lower);
        triple("upper", value.upper);
        text += '}';
    }
    template <typename Fields>
    void fields(const Fields& values) {
        for (const FieldKey<Fields>& entry : field_keys(values)) {
            if (!entry.key) continue;
            if (entry.flag) flag(entry.key, values.*entry.flag);
            if (entry.flags) flags(entry.key, values.*entry.flags);
            if (entry.integer) number(entry.key, values.*entry.integer);
            if (entry.vector) triple(entry.key, values.*entry.vector);
            if (entry.number) number(entry.key, values.*entry.number);
        }
    }
};

bool read_triple(simdjson::simdjson_result<element> value, Vec3& triple) {
    simdjson::dom::array array;
    if (value.get(array) != simdjson::SUCCESS || array.size() != 3) return false;
    double numbers[3];
    std::size_t i = 0;
    for (element item : array)
        if (item.get(numbers[i++]) != simdjson::SUCCESS) return false;
    triple = {numbers[0], numbers[1], numbers[2]};
    return true;
}

bool read_flags(simdjson::simdjson_result<element> value, Flags3& flags) {
    simdjson::dom::array array;
    if (value.get(array) != simdjson::SUCCESS || array.size() != 3) return false;
    std::size_t i = 0;
    for (element item : array)
        if (item.get(flags[i++]) != simdjson::SUCCESS) return false;
    return true;
}

bool read_transform(simdjson::simdjson_result<element> value, Transform& transform) {
    simdjson::dom::array basis;
    if (value.error() != simdjson::SUCCESS) return false;
    if (!read_triple(value["translation"], transform.translation) || value["basis"].get(basis) != simdjson::SUCCESS ||
        basis.size() != 3)
        return false;
    std::size_t i = 0;
    for (element column : basis)
        if (!read_triple(simdjson::simdjson_result<element>(element(column)), transform.basis[i++])) return false;
    return true;
}

bool read_limits(simdjson::simdjson_result<element> value, Limits& limits) {
    return read_triple(value["lower"], limits.lower) && read_triple(value["upper"], limits.upper);
}

bool read_number(simdjson::simdjson_result<element> value, double& number) {
    if (value.get(number) == simdjson::SUCCESS) return true;
    std::string_view name;
    if (value.get(name) != simdjson::SUCCESS) return false;
    if (name == "NaN") number = std::numeric_limits<double>::quiet_NaN();
    else if (name == "Infinity" || name == "-Infinity")
        number = name[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    else return false;
    return true;
}

bool read_integer(simdjson::simdjson_result<element> value, std::int32_t& integer) {
    std::int64_t whole = 0;
    if (value.get(whole) != simdjson::SUCCESS || whole < INT32_MIN || whole > INT32_MAX) return false;
    integer = static_cast<std::int32_t>(whole);
    return true;
}

template <typename Fields>
bool read_fields(element extras, Fields& values) {
    for (const FieldKey<Fields>& entry : field_keys(values)) {
        if (!entry.key) continue;
        const auto member = extras[entry.key];
        const bool read = entry.flag      ? member.get(values.*entry.flag) == simdjson::SUCCESS
                          : entry.flags   ? read_flags(member, values.*entry.flags)
                          : entry.integer ? read_integer(member, values.*entry.integer)
                          : entry.vector  ? read_triple(member, values.*entry.vector)
                                          : read_number(member, values.*entry.number);
        if (!read) return false;
    }
    return true;
}

}  // namespace

bool append_constraint_extras(std::string& text, const Constraint& constraint, double time_step) {
    const ConstraintRecord& record = constraint.record;
    const ConstraintType type = constraint_type(record);
    text += '{';
    ExtrasWriter writer{text};
    writer.key("type");
    append_quoted(text, to_name(type));
    writer.number("time_step", time_step);
    writer.fields(record.state);
    if (record.has_frames) {
        writer.transform("frame_in_a", record.frame_in_a);
        writer.transform("frame_in_b", record.frame_in_b);
    } else {
        writer.transform("transform", constraint.transform);
    }
    if (has_six_dof_limits(type)) {
        writer.limits("linear_limits", constraint.linear_limits);
        writer.limits("angular_limits", constraint.angular_limits);
    }
    std::visit([&writer](const auto& fields) { writer.fields(fields); }, record.fields);
    text += '}';
    return writer.finite;
}

bool read_constraint_extras(element extras, Constraint& constraint, double& time_step) {
    ConstraintRecord& record = constraint.record;
    std::string_view type_name;
    ConstraintType type = ConstraintType::six_dof;
    if (extras["type"].get(type_name) != simdjson::SUCCESS || !from_name(type_name, type) ||
        extras["time_step"].get(time_step) != simdjson::SUCCESS || !read_fields(extras, record.state))
        return false;
    start_fields(type, record.fields);
    record.has_frames = extras["frame_in_a"].error() == simdjson::SUCCESS;
    const bool frames = record.has_frames ? read_transform(extras["frame_in_a"], record.frame_in_a) &&
                                                read_transform(extras["frame_in_b"], record.frame_in_b)
                                          : read_transform(extras["transform"], constraint.transform);
    if (!frames) return false;
    if (has_six_dof_limits(type) && (!read_limits(extras["linear_limits"], constraint.linear_limits) ||
                                     !read_limits(extras["angular_limits"], constraint.angular_limits)))
        return false;
    return std::visit([extras](auto& fields) { return read_fields(extras, fields); }, record.fields);
}

}  // namespace morvex

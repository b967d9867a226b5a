#include "json_text/text_members.h"

#include "scene/document_key_names.h"

namespace morvex {

namespace keys = key_names;

void write_number(TextWriter& writer, const char* key, double value) {
    begin_member(writer, key);
    append_double(writer, value);
}

void write_integer(TextWriter& writer, const char* key, std::int32_t value) {
    begin_member(writer, key);
    append_integer(writer, value);
}

void write_flag(TextWriter& writer, const char* key, bool value) {
    begin_member(writer, key);
    append_literal(writer, value ? "true" : "false");
}

void write_flags(TextWriter& writer, const char* key, const Flags3& flags) {
    begin_member(writer, key);
    open_container(writer, '[');
    for (const bool flag : flags) {
        begin_item(writer);
        append_literal(writer, flag ? "true" : "false");
    }
    close_container(writer, ']');
}

void write_vec3(TextWriter& writer, const char* key, const Vec3& value) {
    begin_member(writer, key);
    append_vec3(writer, value);
}

void write_vec3_list(TextWriter& writer, const char* key, const std::vector<Vec3>& values) {
    begin_member(writer, key);
    open_container(writer, '[');
    for (const Vec3& value : values) {
        begin_item(writer);
        append_vec3(writer, value);
    }
    close_container(writer, ']');
}

void write_index_list(TextWriter& writer, const char* key, const std::vector<std::uint32_t>& indices) {
    begin_member(writer, key);
    open_container(writer, '[');
    for (const std::uint32_t index : indices) {
        begin_item(writer);
        append_index(writer, index);
    }
    close_container(writer, ']');
}

void write_transform(TextWriter& writer, const char* key, const Transform& transform) {
    begin_member(writer, key);
    open_container(writer, '{');
    write_vec3(writer, keys::translation, transform.translation);
    begin_member(writer, keys::basis);
    open_container(writer, '[');
    for (const Vec3& row : transform.basis) {
        begin_item(writer);
        append_vec3(writer, row);
    }
    close_container(writer, ']');
    close_container(writer, '}');
}

void write_limits(TextWriter& writer, const char* key, const Limits& limits) {
    begin_member(writer, key);
    open_container(writer, '{');
    write_vec3(writer, keys::upper, limits.upper);
    write_vec3(writer, keys::lower, limits.lower);
    close_container(writer, '}');
}

void write_bit_names(TextWriter& writer, const char* key, const NamedValue* table, std::size_t count,
                     std::int32_t bits) {
    begin_member(writer, key);
    open_container(writer, '[');
    for (std::size_t i = 0; i < count; ++i) {
        if (!(bits & table[i].value)) continue;
        begin_item(writer);
        append_text(writer, table[i].name);
    }
    close_container(writer, ']');
}

bool write_name_member(TextWriter& writer, const char* key, const std::string& name) {
    begin_member(writer, key);
    return append_text(writer, name);
}

}  // namespace morvex

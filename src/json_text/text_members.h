// The members of a document's objects as the package's JSON text writes
// them: a key, then its value in the form the Python document's value takes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "json_text/text_writer.h"
#include "scene/body_state_names.h"
#include "scene/constraint_fields.h"
#include "scene/enum_names.h"
#include "scene/format_text.h"
#include "scene/scene.h"

namespace morvex {

// The names of the enumerations are ASCII, like the keys. A value without a
// name is a fault of the code that made the Scene, which the module raises as
// the SystemError the document writer raises for it.
template <typename Enum>
void write_enum_name(TextWriter& writer, Enum value) {
    const char* name = to_name(value);
    if (!name) throw std::logic_error(format_text("Enumeration value %d has no name", static_cast<int>(value)));
    append_text(writer, name);
}

template <typename Enum>
void write_enum(TextWriter& writer, const char* key, Enum value) {
    begin_member(writer, key);
    write_enum_name(writer, value);
}

void write_number(TextWriter& writer, const char* key, double value);
void write_integer(TextWriter& writer, const char* key, std::int32_t value);
void write_flag(TextWriter& writer, const char* key, bool value);
void write_flags(TextWriter& writer, const char* key, const Flags3& flags);
void write_vec3(TextWriter& writer, const char* key, const Vec3& value);
void write_vec3_list(TextWriter& writer, const char* key, const std::vector<Vec3>& values);
void write_index_list(TextWriter& writer, const char* key, const std::vector<std::uint32_t>& indices);
void write_transform(TextWriter& writer, const char* key, const Transform& transform);
void write_limits(TextWriter& writer, const char* key, const Limits& limits);
// The names of the table's values that the bits hold, lowest first; bits
// without a name are not written.
void write_bit_names(TextWriter& writer, const char* key, const NamedValue* table, std::size_t count,
                     std::int32_t bits);
// False when the name is not UTF-8.
bool write_name_member(TextWriter& writer, const char* key, const std::string& name);

}  // namespace morvex

/*
 * Places the commas, line breaks and indentation, so that callers only open containers, begin
 * items and close them. The state is the nesting level and one flag telling whether the innermost
 * open container is still empty.
 */
#include "json_text/text_writer.h"

#include "json_text/number_text.h"
#include "json_text/string_text.h"

namespace morvex {
namespace {

void new_line(TextWriter& writer) {
    if (writer.indent <= 0) return;
    writer.text += '\n';
    writer.text.append(static_cast<std::size_t>(writer.level) * static_cast<std::size_t>(writer.indent), ' ');
}

}  // namespace

void open_container(TextWriter& writer, char bracket) {
    writer.text += bracket;
    ++writer.level;
    writer.container_empty = true;
}

void close_container(TextWriter& writer, char bracket) {
    // Lowered before the line break, so the bracket lines up with the line that opened the
    // container.
    --writer.level;
    if (!writer.container_empty) new_line(writer);
    writer.text += bracket;
    // The container just closed is itself an item of its parent, so one flag serves all levels
    // without a stack.
    writer.container_empty = false;
}

void begin_item(TextWriter& writer) {
    if (!writer.container_empty) writer.text += ',';
    writer.container_empty = false;
    new_line(writer);
}

bool begin_member(TextWriter& writer, std::string_view key) {
    begin_item(writer);
    if (!append_text(writer, key)) return false;
    writer.text += writer.indent > 0 ? ": " : ":";
    return true;
}

bool append_text(TextWriter& writer, std::string_view utf8) {
    if (append_string(writer.text, utf8)) return true;
    // Kept as a copy for the caller's fault message.
    writer.undecodable_name = std::string(utf8);
    return false;
}

void append_double_item(TextWriter& writer, double value) {
    begin_item(writer);
    append_double(writer.text, value);
}

void append_vec3(TextWriter& writer, const Vec3& value) {
    open_container(writer, '[');
    append_double_item(writer, double(value.x));
    append_double_item(writer, double(value.y));
    append_double_item(writer, double(value.z));
    close_container(writer, ']');
}

}  // namespace morvex

// Appends JSON text in the layout of the package's JSON text: no spaces on one
// line; with an indent, each item on a line of its own and ": " after keys,
// empty containers as {} and [].
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "json_text/number_text.h"
#include "json_text/text_blocks.h"
#include "scene/scene.h"

namespace morvex {

struct TextWriter {
    TextBlocks& blocks;
    int indent;
    int level = 0;
    bool container_empty = true;
    std::string undecodable_name;  // set when a key or string was not UTF-8
};

// Where the next `bytes` bytes go; `advance` moves past what was written.
inline char* room_for(TextWriter& writer, std::size_t bytes) { return room_for(writer.blocks, bytes); }
inline void advance(TextWriter& writer, char* written_end) { writer.blocks.out = written_end; }

inline void append_character(TextWriter& writer, char character) {
    char* out = room_for(writer, 1);
    *out = character;
    advance(writer, out + 1);
}

// A line break and the current level's indentation, when there is an indent.
inline void new_line(TextWriter& writer) {
    if (writer.indent <= 0) return;
    const std::size_t spaces = static_cast<std::size_t>(writer.level) * static_cast<std::size_t>(writer.indent);
    char* out = room_for(writer, spaces + 1);
    *out = '\n';
    std::memset(out + 1, ' ', spaces);
    advance(writer, out + 1 + spaces);
}

inline void open_container(TextWriter& writer, char bracket) {
    append_character(writer, bracket);
    ++writer.level;
    writer.container_empty = true;
}

inline void close_container(TextWriter& writer, char bracket) {
    --writer.level;
    if (!writer.container_empty) new_line(writer);
    append_character(writer, bracket);
    writer.container_empty = false;
}

// Starts an item of the current array.
inline void begin_item(TextWriter& writer) {
    if (!writer.container_empty) append_character(writer, ',');
    writer.container_empty = false;
    new_line(writer);
}

// Starts a member of the current object; false for a key that is not UTF-8.
bool begin_member(TextWriter& writer, std::string_view key);

// The quoted string; false when it is not UTF-8.
bool append_text(TextWriter& writer, std::string_view utf8);

inline void append_double(TextWriter& writer, double value) {
    advance(writer, write_double(room_for(writer, NUMBER_TEXT_BYTES), value));
}
inline void append_index(TextWriter& writer, std::uint32_t value) {
    advance(writer, write_index(room_for(writer, NUMBER_TEXT_BYTES), value));
}
inline void append_integer(TextWriter& writer, std::int32_t value) {
    advance(writer, write_integer(room_for(writer, NUMBER_TEXT_BYTES), value));
}
inline void append_literal(TextWriter& writer, std::string_view literal) {
    char* out = room_for(writer, literal.size());
    advance(writer, std::copy(literal.begin(), literal.end(), out));
}

inline void append_double_item(TextWriter& writer, double value) {
    begin_item(writer);
    append_double(writer, value);
}

void append_vec3(TextWriter& writer, const Vec3& value);

}  // namespace morvex

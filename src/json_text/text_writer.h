// Appends JSON text in the layout of the package's JSON text: no spaces on one
// line; with an indent, each item on a line of its own and ": " after keys,
// empty containers as {} and [].
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "json_text/text_blocks.h"
#include "scene/scene.h"

namespace morvex {

struct TextWriter {
    TextBlocks& blocks;
    std::string& text;  // blocks.current
    int indent;
    int level = 0;
    bool container_empty = true;
    std::string undecodable_name;  // set when a key or string was not UTF-8
};

void open_container(TextWriter& writer, char bracket);
void close_container(TextWriter& writer, char bracket);
// Starts an item of the current array.
void begin_item(TextWriter& writer);
// Starts a member of the current object; false for a key that is not UTF-8.
bool begin_member(TextWriter& writer, std::string_view key);

bool append_text(TextWriter& writer, std::string_view utf8);
void append_double_item(TextWriter& writer, double value);
void append_vec3(TextWriter& writer, const Vec3& value);

}  // namespace morvex

#include "json_text/text_writer.h"

#include "json_text/string_text.h"

namespace morvex {
namespace {

// A long string is written in parts of this many bytes, so that its room is
// not six times its length at once.
constexpr std::size_t STRING_PART_BYTES = 4096;

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The end of the next part: at most STRING_PART_BYTES, moved back before the
// continuation bytes of a character the part would cut.
std::size_t part_end(std::string_view utf8, std::size_t start) {
    std::size_t end = start + STRING_PART_BYTES;
    if (end >= utf8.size()) return utf8.size();
    for (int back = 0; back < 3 && is_continuation(utf8[end]); ++back) --end;
    return end;
}

bool refused(TextWriter& writer, std::string_view utf8) {
    writer.undecodable_name = std::string(utf8);
    return false;
}

}  // namespace

bool append_text(TextWriter& writer, std::string_view utf8) {
    if (utf8.size() <= STRING_PART_BYTES) {
        // Most strings, every key: one ask for room, quotes included.
        char* out = room_for(writer, string_text_bound(utf8.size()) + 2);
        *out = '"';
        char* written = write_string_text(out + 1, utf8);
        if (!written) return refused(writer, utf8);
        *written = '"';
        advance(writer, written + 1);
        return true;
    }
    append_character(writer, '"');
    for (std::size_t start = 0; start < utf8.size();) {
        const std::size_t end = part_end(utf8, start);
        char* written = write_string_text(room_for(writer, string_text_bound(end - start)), utf8.substr(start, end - start));
        if (!written) return refused(writer, utf8);
        advance(writer, written);
        start = end;
    }
    append_character(writer, '"');
    return true;
}

bool begin_member(TextWriter& writer, std::string_view key) {
    begin_item(writer);
    if (!append_text(writer, key)) return false;
    append_literal(writer, writer.indent > 0 ? ": " : ":");
    return true;
}

// On one line, a vector takes one ask for room.
void append_vec3(TextWriter& writer, const Vec3& value) {
    if (writer.indent <= 0) {
        char* out = room_for(writer, 3 * NUMBER_TEXT_BYTES + 4);
        *out++ = '[';
        out = write_double(out, value.x);
        *out++ = ',';
        out = write_double(out, value.y);
        *out++ = ',';
        out = write_double(out, value.z);
        *out++ = ']';
        advance(writer, out);
        writer.container_empty = false;
        return;
    }
    open_container(writer, '[');
    append_double_item(writer, value.x);
    append_double_item(writer, value.y);
    append_double_item(writer, value.z);
    close_container(writer, ']');
}

}  // namespace morvex

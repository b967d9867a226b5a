#include "json_text/string_text.h"

#include <algorithm>
#include <cstdint>

namespace morvex {
namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

char* write_unit(char* out, std::uint32_t unit) {
    *out++ = '\\';
    *out++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4) *out++ = HEX_DIGITS[(unit >> shift) & 0xF];
    return out;
}

char* write_code_point(char* out, std::uint32_t code_point) {
    if (code_point < 0x10000) return write_unit(out, code_point);
    const std::uint32_t offset = code_point - 0x10000;
    out = write_unit(out, 0xD800 + (offset >> 10));
    return write_unit(out, 0xDC00 + (offset & 0x3FF));
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the multi-byte sequence at utf8[position], whose length
// the lead byte tells; false for a sequence Python's decoder refuses.
bool decode_sequence(std::string_view utf8, std::size_t& position, std::uint32_t& code_point) {
    const unsigned char lead = static_cast<unsigned char>(utf8[position]);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    // 0xC0 and 0xC1 could only start overlong forms and 0x80 to 0xBF only continue a sequence, so
    // they fall through to the refusal.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
        code_point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
        code_point = lead & 0x07;
    } else {
        return false;
    }
    // Keeps the loop from reading past the end when the string stops inside a sequence.
    if (utf8.size() - position < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(utf8[position + i]);
        if (!is_continuation(byte)) return false;
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    // Refuses what has the right shape but a wrong value: E0 80 80 gives 0, below 0x800; ED A0 80
    // gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (code_point < lowest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return false;
    position += length;
    return true;
}

// The two-character escape of a byte, or 0 when it has none.
char short_escape(char byte) {
    switch (byte) {
    case '"':
        return '"';
    case '\\':
        return '\\';
    case '\b':
        return 'b';
    case '\f':
        return 'f';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    default:
        return 0;
    }
}

// A byte written as it is: printable ASCII and DEL, but for the quote and the
// backslash.
bool is_plain(char byte) {
    // char may be signed, and bytes from 0x80 up would then compare as negative.
    const unsigned char value = static_cast<unsigned char>(byte);
    return value >= 0x20 && value < 0x80 && byte != '"' && byte != '\\';
}

std::size_t plain_run_end(std::string_view utf8, std::size_t position) {
    while (position < utf8.size() && is_plain(utf8[position])) ++position;
    return position;
}

}  // namespace

// Runs of plain bytes, most names and every key, are copied at once.
char* write_string_text(char* out, std::string_view utf8) {
    std::size_t position = 0;
    while (position < utf8.size()) {
        const std::size_t plain_end = plain_run_end(utf8, position);
        out = std::copy(utf8.data() + position, utf8.data() + plain_end, out);
        position = plain_end;
        if (position == utf8.size()) break;
        const char byte = utf8[position];
        if (static_cast<unsigned char>(byte) >= 0x80) {
            std::uint32_t code_point = 0;
            if (!decode_sequence(utf8, position, code_point)) return nullptr;
            out = write_code_point(out, code_point);
            continue;
        }
        if (const char escape = short_escape(byte)) {
            *out++ = '\\';
            *out++ = escape;
        } else {
            out = write_unit(out, static_cast<unsigned char>(byte));
        }
        ++position;
    }
    return out;
}

}  // namespace morvex

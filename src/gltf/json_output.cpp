#include "gltf/json_output.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace morvex {
namespace {

// Whole numbers from here on are written with an exponent: JSON readers that
// keep integers in 64 bits (simdjson among them) refuse longer digit strings,
// and those that read doubles round integers above 2^53.
constexpr double EXPONENT_FROM = 9007199254740992.0;

}  // namespace

bool append_number(std::string& text, double value) {
    if (!std::isfinite(value)) {
        text += "null";
        return false;
    }
    // "-0" is the integer 0 to JSON readers that keep integers apart.
    if (value == 0.0 && std::signbit(value)) {
        text += "-0.0";
        return true;
    }
    char digits[32];
    const auto result = std::fabs(value) < EXPONENT_FROM
                            ? std::to_chars(digits, digits + sizeof(digits), value)
                            : std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::scientific);
    text.append(digits, result.ptr);
    return true;
}

void append_quoted(std::string& text, std::string_view utf8) {
    text += '"';
    for (const char c : utf8) {
        // Taken as unsigned, since UTF-8 bytes from 0x80 up may be negative as char and would pass
        // for control characters.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", byte);
            text += escape;
        } else {
            text += c;
        }
    }
    text += '"';
}

bool append_triple(std::string& text, const Vec3& value) {
    text += '[';
    bool finite = append_number(text, value.x);
    text += ',';
    // The append stands left of && so that it runs even after a failure; swapped, a NaN in x would
    // leave "[null,,]".
    finite = append_number(text, value.y) && finite;
    text += ',';
    finite = append_number(text, value.z) && finite;
    text += ']';
    return finite;
}

}  // namespace morvex

#include "json_text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace morvex {
namespace {

// Room for the sign, 17 digits, the point and an exponent, or the zeros of
// the fixed form.
constexpr std::size_t DOUBLE_CHARACTERS = 32;
// repr's switch to the exponent form, as the position of the decimal point
// after the first digit (value = 0.DIGITS x 10^point).
constexpr int FIXED_POINT_LOW = -4;
constexpr int FIXED_POINT_HIGH = 16;

char* write_fixed(char* out, std::string_view digits, int point) {
    if (point <= 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -point, '0');
        return std::copy(digits.begin(), digits.end(), out);
    }
    const std::size_t whole = static_cast<std::size_t>(point);
    if (whole >= digits.size()) {
        out = std::copy(digits.begin(), digits.end(), out);
        out = std::fill_n(out, whole - digits.size(), '0');
        *out++ = '.';
        *out++ = '0';
        return out;
    }
    out = std::copy(digits.begin(), digits.begin() + whole, out);
    *out++ = '.';
    return std::copy(digits.begin() + whole, digits.end(), out);
}

char* write_exponent(char* out, std::string_view digits, int exponent) {
    *out++ = digits[0];
    if (digits.size() > 1) {
        *out++ = '.';
        out = std::copy(digits.begin() + 1, digits.end(), out);
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    return std::to_chars(out, out + 3, std::abs(exponent)).ptr;
}

}  // namespace

// Composed in a buffer of its own and appended once: the text takes a number
// at a time.
void append_double(std::string& text, double value) {
    if (std::isnan(value)) {
        text += "NaN";
        return;
    }
    if (std::isinf(value)) {
        text += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    // The shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]XX.
    char scientific[DOUBLE_CHARACTERS];
    const char* const end =
        std::to_chars(scientific, scientific + DOUBLE_CHARACTERS, value, std::chars_format::scientific).ptr;
    char written[DOUBLE_CHARACTERS];
    char* out = written;
    const char* form = scientific;
    if (*form == '-') *out++ = *form++;
    char digits[DOUBLE_CHARACTERS];
    std::size_t count = 0;
    for (; *form != 'e'; ++form)
        if (*form != '.') digits[count++] = *form;
    int exponent = 0;
    for (const char* digit = form + 2; digit < end; ++digit) exponent = 10 * exponent + (*digit - '0');
    if (form[1] == '-') exponent = -exponent;
    const std::string_view significant(digits, count);
    const int point = exponent + 1;
    out = point > FIXED_POINT_LOW && point <= FIXED_POINT_HIGH ? write_fixed(out, significant, point)
                                                                : write_exponent(out, significant, exponent);
    text.append(written, out);
}

void append_index(std::string& text, std::uint32_t value) {
    char digits[10];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), value);
    text.append(digits, written.ptr);
}

void append_integer(std::string& text, std::int32_t value) {
    char digits[11];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), value);
    text.append(digits, written.ptr);
}

}  // namespace morvex

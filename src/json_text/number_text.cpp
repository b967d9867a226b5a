#include "json_text/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace morvex {
namespace {

// Room for the sign, 17 digits, the point and an exponent.
constexpr std::size_t DOUBLE_CHARACTERS = 32;
// repr's switch to the exponent form, as the position of the decimal point
// after the first digit (value = 0.DIGITS x 10^point).
constexpr int FIXED_POINT_LOW = -4;
constexpr int FIXED_POINT_HIGH = 16;

void append_fixed(std::string& text, std::string_view digits, int point) {
    if (point <= 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-point), '0');
        text += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        text += digits;
        text.append(static_cast<std::size_t>(point) - digits.size(), '0');
        text += ".0";
    } else {
        text += digits.substr(0, static_cast<std::size_t>(point));
        text += '.';
        text += digits.substr(static_cast<std::size_t>(point));
    }
}

void append_exponent(std::string& text, std::string_view digits, int exponent) {
    text += digits[0];
    if (digits.size() > 1) {
        text += '.';
        text += digits.substr(1);
    }
    text += exponent < 0 ? "e-" : "e+";
    text += std::to_string(std::abs(exponent));
}

}  // namespace

void append_double(std::string& text, double value) {
    if (std::isnan(value)) {
        text += "NaN";
        return;
    }
    if (std::isinf(value)) {
        text += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    // The shortest round-trip digits in scientific form: d[.ddd]e[+-]XX.
    char scientific[DOUBLE_CHARACTERS];
    const std::to_chars_result written =
        std::to_chars(scientific, scientific + DOUBLE_CHARACTERS, value, std::chars_format::scientific);
    std::string_view form(scientific, static_cast<std::size_t>(written.ptr - scientific));
    if (form[0] == '-') {
        text += '-';
        form.remove_prefix(1);
    }
    const std::size_t exponent_mark = form.find('e');
    std::string digits(1, form[0]);
    if (exponent_mark > 1) digits.append(form.substr(2, exponent_mark - 2));
    int exponent = 0;
    std::from_chars(form.data() + exponent_mark + 2, form.data() + form.size(), exponent);
    if (form[exponent_mark + 1] == '-') exponent = -exponent;
    const int point = exponent + 1;
    if (point > FIXED_POINT_LOW && point <= FIXED_POINT_HIGH)
        append_fixed(text, digits, point);
    else
        append_exponent(text, digits, exponent);
}

void append_index(std::string& text, std::uint32_t value) {
    char digits[10];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), value);
    text.append(digits, written.ptr);
}

}  // namespace morvex

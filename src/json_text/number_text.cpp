#include "json_text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace morvex {
namespace {

// Room for the sign, 17 digits, the point and an exponent, or the zeros of
// the fixed form.
constexpr std::size_t DOUBLE_CHARACTERS = NUMBER_TEXT_BYTES;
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

// A double of at most 15 significant decimal digits is the only such
// decimal that reads back as itself (15 digits survive a round trip through
// a double), so those digits, exact, are its shortest. The value is
// m x 2^q with m odd: for q >= 0 an integer, for q < 0 the decimal
// m x 5^-q x 10^q, whose digits end in an odd one.
constexpr std::uint64_t EXACT_LIMIT = 1000000000000000;  // 10^15
constexpr int MOST_FIVES = 21;                            // 5^22 > 10^15

// 5^k, and the bound of the odd m whose m x 5^k has at most 15 digits.
struct PowersOfFive {
    std::uint64_t values[MOST_FIVES + 1];
    std::uint64_t limits[MOST_FIVES + 1];
};

constexpr PowersOfFive powers_of_five() {
    PowersOfFive powers{};
    std::uint64_t power = 1;
    for (int i = 0; i <= MOST_FIVES; ++i, power *= 5) {
        powers.values[i] = power;
        powers.limits[i] = EXACT_LIMIT / power;
    }
    return powers;
}

constexpr PowersOfFive FIVES = powers_of_five();

bool exact_digits(double value, char* digits, std::size_t& count, int& point) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    const int biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased_exponent == 0) {
        if (mantissa != 0) return false;  // subnormal
        digits[0] = '0';
        count = 1;
        point = 1;
        return true;
    }
    mantissa |= std::uint64_t(1) << 52;
    const int trailing_zero_bits = __builtin_ctzll(mantissa);
    mantissa >>= trailing_zero_bits;
    const int binary_exponent = biased_exponent - 1075 + trailing_zero_bits;
    std::uint64_t decimal = mantissa;
    int decimal_exponent = 0;
    if (binary_exponent >= 0) {
        if (binary_exponent >= 50 || mantissa >= (EXACT_LIMIT >> binary_exponent)) return false;
        decimal <<= binary_exponent;
        while (decimal % 10 == 0) {
            decimal /= 10;
            ++decimal_exponent;
        }
    } else {
        const int fives = -binary_exponent;
        if (fives > MOST_FIVES) return false;
        if (mantissa >= FIVES.limits[fives]) return false;
        decimal *= FIVES.values[fives];
        decimal_exponent = binary_exponent;
    }
    count = static_cast<std::size_t>(std::to_chars(digits, digits + DOUBLE_CHARACTERS, decimal).ptr - digits);
    point = static_cast<int>(count) + decimal_exponent;
    return true;
}

// The shortest round-trip digits of a finite value, without its sign, and
// the position of its decimal point (value = 0.DIGITS x 10^point); returns
// the digit count.
std::size_t shortest_digits(double value, char* digits, int& point) {
    std::size_t count = 0;
    if (exact_digits(value, digits, count, point)) return count;
    char scientific[DOUBLE_CHARACTERS];
    const char* const end =
        std::to_chars(scientific, scientific + DOUBLE_CHARACTERS, value, std::chars_format::scientific).ptr;
    const char* form = scientific;
    if (*form == '-') ++form;
    for (; *form != 'e'; ++form)
        if (*form != '.') digits[count++] = *form;
    int exponent = 0;
    for (const char* digit = form + 2; digit < end; ++digit) exponent = 10 * exponent + (*digit - '0');
    point = (form[1] == '-' ? -exponent : exponent) + 1;
    return count;
}

}  // namespace

char* write_double(char* out, double value) {
    if (std::isnan(value)) return std::copy_n("NaN", 3, out);
    if (std::isinf(value)) return value < 0 ? std::copy_n("-Infinity", 9, out) : std::copy_n("Infinity", 8, out);
    if (std::signbit(value)) *out++ = '-';
    char digits[DOUBLE_CHARACTERS];
    int point = 0;
    const std::string_view significant(digits, shortest_digits(value, digits, point));
    return point > FIXED_POINT_LOW && point <= FIXED_POINT_HIGH ? write_fixed(out, significant, point)
                                                                 : write_exponent(out, significant, point - 1);
}

char* write_index(char* out, std::uint32_t value) { return std::to_chars(out, out + NUMBER_TEXT_BYTES, value).ptr; }

char* write_integer(char* out, std::int32_t value) { return std::to_chars(out, out + NUMBER_TEXT_BYTES, value).ptr; }

}  // namespace morvex

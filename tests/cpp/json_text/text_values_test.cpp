#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "json_text/number_text.h"
#include "json_text/string_text.h"

namespace morvex {
namespace {

// The writers' texts appended to a string.
void append_double(std::string& text, double value) {
    char written[NUMBER_TEXT_BYTES];
    text.append(written, write_double(written, value));
}

void append_index(std::string& text, std::uint32_t value) {
    char written[NUMBER_TEXT_BYTES];
    text.append(written, write_index(written, value));
}

bool append_string(std::string& text, std::string_view utf8) {
    std::string written(string_text_bound(utf8.size()), '\0');
    char* end = write_string_text(written.data(), utf8);
    if (!end) return false;
    text += '"';
    text.append(written.data(), static_cast<std::size_t>(end - written.data()));
    text += '"';
    return true;
}

struct DoubleCase {
    double value;
    const char* text;
};

// The texts are those of the package's JSON text for each double.
constexpr DoubleCase DOUBLE_TEXTS[] = {
    {0x0.0p+0, "0.0"},
    {-0x0.0p+0, "-0.0"},
    {0x1.0000000000000p+0, "1.0"},
    {0x1.999999999999ap-4, "0.1"},
    {0x1.4f8b588e368f1p-17, "1e-5"},
    {0x1.a36e2eb1c432dp-14, "0.0001"},
    {0x1.cd5f99c38b04bp-14, "0.00011"},
    {0x1.ad7f29abcaf48p-24, "1e-7"},
    {0x1.1c37937e08000p+53, "1e+16"},
    {0x1.c6bf526340000p+49, "1000000000000000.0"},
    {0x1.1c37937e07fffp+53, "9999999999999998.0"},
    {0x1.0f0cf064dd592p+73, "1e+22"},
    {0x1.fffffffffffffp+1023, "1.7976931348623157e+308"},
    {0x0.0000000000001p-1022, "5e-324"},
    {0x1.0000000000000p+60, "1.152921504606847e+18"},
    {0x1.99999a0000000p-4, "0.10000000149011612"},
    {-0x1.777a5c0000000p-25, "-4.371138828673793e-8"},
    {0x1.d6f34547df3b6p+26, "123456789.123"},
    {0x1.fffffe0000000p+127, "3.4028234663852886e+38"},
    {0x1.0000000000000p-149, "1.401298464324817e-45"},
    {0x1.9000000000000p+6, "100.0"},
    {0x1.34a0000000000p+10, "1234.5"},
    {-0x1.ac9a7b3b7302fp-996, "-2.5e-300"},
    {0x1.ef86f5c8cc1abp+898, "4.090379740338937e+270"},
    {0x1.165d57b00c7f4p+144, "2.4248978306086347e+43"},
    {0x1.562d56abd685ap-95, "3.374126747608873e-29"},
    {0x1.f9ee6725ed09dp-1000, "1.8444032802454696e-301"},
    {-0x1.8b2a668d605d4p+427, "-5.349920698423876e+128"},
    {-0x1.43106a85f68b6p-159, "-1.7269487870198348e-48"},
    {-0x1.6ff51dcf9d2edp+25, "-48228923.62198434"},
    {-0x1.230d9ba48f7a0p-11, "-0.0005551398394982761"},
    {-0x1.03771c4748f2ep-8, "-0.003959125904007084"},
    {0x1.28253bda8a661p+58, "3.3343012842462214e+17"},
    {0x1.fe7a07c8d8d3cp-12, "0.0004868285000638355"},
    {-0x1.40a88cf8b1ae3p-17, "-9.556365044527951e-6"},
};

// The table shows where the notation changes: 0.0001 is written out but 1e-5 is not, and
// 9999999999999998.0 is written out but 1e+16 is not. Written-out whole numbers end in .0;
// exponents carry a sign and no leading zero. The digits are the fewest that read back to the same
// double, so 2^60, which is 1152921504606846976, becomes 1.152921504606847e+18.
TEST(NumberText, DoublesAsThePackagesJsonTextWritesThem) {
    for (const DoubleCase& entry : DOUBLE_TEXTS) {
        std::string text;
        append_double(text, entry.value);
        // Hexadecimal output shows the exact bits of the failing double, which a rounded decimal
        // could hide.
        EXPECT_EQ(text, entry.text) << std::hexfloat << entry.value;
    }
}

// The sign of a NaN is dropped, while that of an infinity is kept. The spaces put in between also
// show that append_double leaves the earlier content in place.
TEST(NumberText, ValuesJsonHasNoNumberFor) {
    std::string text;
    append_double(text, std::numeric_limits<double>::quiet_NaN());
    text += ' ';
    append_double(text, -std::numeric_limits<double>::quiet_NaN());
    text += ' ';
    append_double(text, std::numeric_limits<double>::infinity());
    text += ' ';
    append_double(text, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(text, "NaN NaN Infinity -Infinity");
}

TEST(NumberText, Indices) {
    std::string text;
    append_index(text, 0);
    text += ',';
    // The largest 32-bit index, 2^32 - 1; going through a signed 32-bit type would turn it
    // negative.
    append_index(text, 4294967295U);
    EXPECT_EQ(text, "0,4294967295");
}

struct StringCase {
    // A std::string rather than a pointer, because one case has a zero byte in the middle.
    std::string utf8;
    const char* text;  // nullptr: refused
};

TEST(StringText, EscapesAndRefusals) {
    const StringCase cases[] = {
        {"plain/text", "\"plain/text\""},
        {std::string("\"\\\b\f\n\r\t\x01\x1f\x7f", 10), "\"\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\""},
        {"\xc3\xa9\xe2\x80\xa8\xef\xbf\xbf", "\"\\u00e9\\u2028\\uffff\""},
        {std::string("ab\"cd\\e\0f\xc3\xa9g\x7fh", 14), "\"ab\\\"cd\\\\e\\u0000f\\u00e9g\x7fh\""},
        {"\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf", "\"\\ud83d\\ude00\\udbff\\udfff\""},
        {"\xff", nullptr},
        {"\xc0\x80", nullptr},
        {"\xe0\x9f\xbf", nullptr},
        {"\xed\xa0\x80", nullptr},
        {"\xf4\x90\x80\x80", nullptr},
        {"\xe2\x82", nullptr},
        {"\xc3(", nullptr},
        {"\x80", nullptr},
    };
    for (const StringCase& entry : cases) {
        std::string text;
        const bool written = append_string(text, entry.utf8);
        EXPECT_EQ(written, entry.text != nullptr) << entry.utf8;
        // Both conditions are needed: after a mismatch above the loop goes on, and comparing a
        // string with a null pointer is undefined.
        if (written && entry.text) {
            EXPECT_EQ(text, entry.text);
        }
    }
}

}  // namespace
}  // namespace morvex

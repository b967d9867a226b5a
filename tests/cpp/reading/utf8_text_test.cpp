// Names as Python's strict UTF-8 decoder takes them.
#include <gtest/gtest.h>

#include <string>

#include "bullet_reading/utf8_text.h"

namespace morvex {
namespace {

TEST(Utf8Text, WellFormedSequencesOnly) {
    const std::string good[] = {"", "crate", "cr\xc3\xa4te", "\xe2\x82\xac", "\xef\xbf\xbf", "\xf0\x90\x80\x80",
                                "\xf4\x8f\xbf\xbf", "\xed\x9f\xbf"};
    const std::string bad[] = {
        "\x80",          // continuation without a lead
        "\xc3",          // cut short
        "\xc0\xaf",      // overlong two bytes
        "\xe0\x80\xaf",  // overlong three bytes
        "\xed\xa0\x80",  // surrogate
        "\xf4\x90\x80\x80",  // above U+10FFFF
        "\xf5\x80\x80\x80",  // lead byte that starts nothing
        "\xe2\x82",      // three bytes cut short
        "\xe2\x28\xa1",  // second byte no continuation
        "\xf0\x90\x28\x80",  // third byte no continuation
        "ok\xff",
    };
    for (const std::string& text : good) EXPECT_TRUE(is_utf8(text)) << text;
    for (const std::string& text : bad) EXPECT_FALSE(is_utf8(text)) << text;
}

}  // namespace
}  // namespace morvex

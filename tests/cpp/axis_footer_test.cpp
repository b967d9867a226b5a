/*
 * Checks writing, recognising and reading of the axis footer. The helpers write a footer,
 * overwrite single bytes and read it back as comma-separated direction names, so a failed
 * comparison prints readable text. Eight magic bytes come first, then the forward flag, the
 * directions of x, y and z, and reserved bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "scene/axis_footer.h"

namespace morvex {
namespace {

using Bytes = std::array<unsigned char, FOOTER_SIZE>;

Bytes footer_of(const CoordinateSystem& coordinate_system) {
    Bytes bytes;
    // A byte that write_axis_footer left unwritten would show up as 0xAA instead of passing as a
    // chance zero.
    bytes.fill(0xAA);
    write_axis_footer(coordinate_system, bytes.data());
    return bytes;
}

Bytes trailer_with(unsigned char forward_flag, unsigned char x, unsigned char y, unsigned char z) {
    Bytes bytes = footer_of(DEFAULT_COORDINATE_SYSTEM);
    bytes[8] = forward_flag;
    bytes[9] = x;
    bytes[10] = y;
    bytes[11] = z;
    return bytes;
}

std::string names_of(const CoordinateSystem& c) {
    // Indexed by the enum value, up = 0 to backward = 3, so the directions must lie in that range.
    const char* names[] = {"up", "right", "forward", "backward"};
    return std::string(names[int(c.x)]) + "," + names[int(c.y)] + "," + names[int(c.z)];
}

std::string read_names(const Bytes& trailer) {
    CoordinateSystem read = NO_FOOTER_COORDINATE_SYSTEM;
    std::string error;
    EXPECT_TRUE(read_axis_footer(trailer.data(), read, error)) << error;
    return names_of(read);
}

std::string read_error(const Bytes& trailer) {
    CoordinateSystem read = DEFAULT_COORDINATE_SYSTEM;
    std::string error;
    EXPECT_FALSE(read_axis_footer(trailer.data(), read, error));
    return error;
}

TEST(AxisFooter, DefaultCoordinateSystemBytes) {
    // After the magic come flag 0, then right = 1, up = 0 and backward = 3.
    EXPECT_EQ(footer_of(DEFAULT_COORDINATE_SYSTEM),
              (Bytes{0x4A, 0x1F, 0x92, 0x3A, 0x9C, 0xFE, 0x14, 0x73, 0x00, 0x01, 0x00, 0x03, 0, 0, 0, 0}));
}

TEST(AxisFooter, RightBackwardUpBytesReadBack) {
    CoordinateSystem written = {AxisDirection::right, AxisDirection::backward, AxisDirection::up};
    Bytes bytes = footer_of(written);
    EXPECT_EQ(bytes, (Bytes{0x4A, 0x1F, 0x92, 0x3A, 0x9C, 0xFE, 0x14, 0x73, 0x00, 0x01, 0x03, 0x00, 0, 0, 0, 0}));
    EXPECT_EQ(read_names(bytes), "right,backward,up");
}

TEST(AxisFooter, EveryCombinationButAllUpRoundTrips) {
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            for (int z = 0; z < 4; ++z) {
                CoordinateSystem written = {AxisDirection(x), AxisDirection(y), AxisDirection(z)};
                // Three up directions are written as three zero bytes, which is the legacy form,
                // so they read back as the default. The other 63 combinations come back as
                // written.
                std::string expected = x == 0 && y == 0 && z == 0 ? "right,up,backward" : names_of(written);
                EXPECT_EQ(read_names(footer_of(written)), expected);
            }
        }
    }
}

TEST(AxisFooter, OutOfRangeDirectionIsWrittenAsUp) {
    CoordinateSystem written = {AxisDirection(7), AxisDirection::right, AxisDirection(-1)};
    Bytes bytes = footer_of(written);
    EXPECT_EQ(bytes[9], 0);
    EXPECT_EQ(bytes[10], 1);
    EXPECT_EQ(bytes[11], 0);
}

TEST(AxisFooter, LegacyFormReadsForwardFlag) {
    struct Case {
        unsigned char flag;
        const char* expected;
    };
    // Zero gives backward for z and a nonzero flag gives forward; 0xFF shows that the flag is not
    // compared with 1.
    for (Case c : {Case{0x00, "right,up,backward"}, Case{0x01, "right,up,forward"}, Case{0xFF, "right,up,forward"}})
        EXPECT_EQ(read_names(trailer_with(c.flag, 0, 0, 0)), c.expected) << int(c.flag);
}

TEST(AxisFooter, ForwardFlagIsIgnoredOutsideLegacyForm) {
    // The direction bytes are not all zero, so z stays backward although the flag is set.
    EXPECT_EQ(read_names(trailer_with(0x01, 1, 0, 3)), "right,up,backward");
}

TEST(AxisFooter, InvalidDirectionNamesTheFirstBadByte) {
    // 4 is the first value past backward. The bad byte moves from x to y to z, with valid bytes in
    // front of it.
    EXPECT_EQ(read_error(trailer_with(0, 0x04, 0, 0)), "Invalid axis direction in bullet footer 0x4");
    EXPECT_EQ(read_error(trailer_with(0, 0x01, 0xFF, 0x00)), "Invalid axis direction in bullet footer 0xff");
    EXPECT_EQ(read_error(trailer_with(0, 0x01, 0x02, 0x10)), "Invalid axis direction in bullet footer 0x10");
}

TEST(AxisFooter, ReservedBytesAreIgnored) {
    Bytes bytes = trailer_with(0, 2, 1, 0);
    bytes[12] = 0xFF;
    bytes[15] = 0x7F;
    EXPECT_EQ(read_names(bytes), "forward,right,up");
}

TEST(AxisFooter, RecognisedOnlyByFullMagicAtTheEnd) {
    Bytes footer = footer_of(DEFAULT_COORDINATE_SYSTEM);
    std::vector<unsigned char> data(footer.begin(), footer.end());
    // Six bytes in front put the magic at offset 6, as in a footer that ends longer data.
    data.insert(data.begin(), 6, 'B');
    EXPECT_TRUE(has_axis_footer(data.data(), data.size()));
    EXPECT_TRUE(has_axis_footer(footer.data(), footer.size()));
    EXPECT_FALSE(has_axis_footer(footer.data(), footer.size() - 1));
    EXPECT_FALSE(has_axis_footer(data.data(), 0));
    for (std::size_t i = 0; i < 8; ++i) {
        // A fresh copy keeps the flips apart, so one changed bit in one magic byte has to be
        // enough.
        std::vector<unsigned char> changed = data;
        changed[6 + i] ^= 0x01;
        EXPECT_FALSE(has_axis_footer(changed.data(), changed.size())) << i;
    }
    // One byte more and the footer no longer ends the data.
    data.push_back(0);
    EXPECT_FALSE(has_axis_footer(data.data(), data.size()));
}

}  // namespace
}  // namespace morvex

/*
 * Writes, recognises and decodes the trailer that carries a scene's coordinate system behind the
 * Bullet data. A reader calls has_axis_footer first, since read_axis_footer does not check the
 * magic itself.
 */
#include "scene/axis_footer.h"

#include "scene/format_text.h"

namespace morvex {
namespace {

constexpr std::size_t LEGACY_FORWARD_FLAG = 8;
constexpr std::size_t FIRST_DIRECTION = 9;

unsigned char direction_code(AxisDirection direction) {
    auto code = static_cast<std::int32_t>(direction);
    // Only 0 to 3 can be decoded, so any other value is written as 0.
    return code >= 0 && code <= 3 ? static_cast<unsigned char>(code) : 0;
}

bool decode_direction(unsigned char code, AxisDirection& direction, std::string& error) {
    if (code > 3) {
        error = format_text("Invalid axis direction in bullet footer 0x%x", code);
        return false;
    }
    direction = static_cast<AxisDirection>(code);
    return true;
}

}  // namespace

void write_axis_footer(const CoordinateSystem& coordinate_system, unsigned char destination[FOOTER_SIZE]) {
    // Shifting fixes the byte order whatever the machine's own: byte 0 is 0x4a and byte 7 is 0x73.
    for (std::size_t i = 0; i < 8; ++i) destination[i] = static_cast<unsigned char>(FOOTER_MAGIC >> (8 * i));
    destination[LEGACY_FORWARD_FLAG] = 0;
    destination[FIRST_DIRECTION] = direction_code(coordinate_system.x);
    destination[FIRST_DIRECTION + 1] = direction_code(coordinate_system.y);
    destination[FIRST_DIRECTION + 2] = direction_code(coordinate_system.z);
    for (std::size_t i = 12; i < FOOTER_SIZE; ++i) destination[i] = 0;
}

bool has_axis_footer(const unsigned char* data, std::size_t length) {
    if (length < FOOTER_SIZE) return false;
    // The length check above keeps this inside the data: with 20 bytes the trailer starts at
    // offset 4.
    const unsigned char* trailer = data + length - FOOTER_SIZE;
    for (std::size_t i = 0; i < 8; ++i)
        if (trailer[i] != static_cast<unsigned char>(FOOTER_MAGIC >> (8 * i))) return false;
    return true;
}

bool read_axis_footer(const unsigned char trailer[FOOTER_SIZE], CoordinateSystem& coordinate_system,
                      std::string& error) {
    const unsigned char* codes = trailer + FIRST_DIRECTION;
    // Three zero codes mark the legacy form, so the flag byte counts only here.
    if (codes[0] == 0 && codes[1] == 0 && codes[2] == 0) {
        // The legacy form knew only whether Z points forward or backward.
        bool forward = trailer[LEGACY_FORWARD_FLAG] != 0;
        coordinate_system = {AxisDirection::right, AxisDirection::up,
                             forward ? AxisDirection::forward : AxisDirection::backward};
        return true;
    }
    // Decoding stops at the first bad code, so after a failure the earlier axes may already be
    // changed: codes 1, 2, 4 set x and y, then fail with 0x4.
    return decode_direction(codes[0], coordinate_system.x, error) &&
           decode_direction(codes[1], coordinate_system.y, error) &&
           decode_direction(codes[2], coordinate_system.z, error);
}

}  // namespace morvex

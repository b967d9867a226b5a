// The AxisFooter: a 16-byte trailer behind the Bullet data that records the
// scene's coordinate system, which Bullet's own format has no place for.
//
//   0..7   magic 0x7314fe9c3a921f4a, little-endian
//   8      forward flag of the legacy form (written as 0)
//   9..11  direction codes of the world X, Y and Z axes (AxisDirection values)
//   12..15 reserved, written as 0 and never read
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/scene.h"

namespace morvex {

constexpr std::size_t FOOTER_SIZE = 16;
constexpr std::uint64_t FOOTER_MAGIC = 0x7314fe9c3a921f4aULL;

// What data without a trailer is read with: Z up, Y backward.
constexpr CoordinateSystem NO_FOOTER_COORDINATE_SYSTEM = {AxisDirection::right, AxisDirection::backward,
                                                          AxisDirection::up};

void write_axis_footer(const CoordinateSystem& coordinate_system, unsigned char destination[FOOTER_SIZE]);

// True when the data ends in 16 bytes that open with FOOTER_MAGIC.
bool has_axis_footer(const unsigned char* data, std::size_t length);

// Decodes a recognised trailer. On an invalid direction byte it returns false
// with the message in `error`.
bool read_axis_footer(const unsigned char trailer[FOOTER_SIZE], CoordinateSystem& coordinate_system,
                      std::string& error);

}  // namespace morvex

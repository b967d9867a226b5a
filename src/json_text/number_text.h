// Numbers as Python's repr writes them, in the form the package's JSON text
// has (ujson's): the shortest digits that read back as the same double,
// fixed notation for decimal exponents -4 to 15, otherwise d.ddde+XX with no
// padding zeros; NaN, Infinity and -Infinity for the values JSON has none for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvex {

// Room for the longest text of a number.
constexpr std::size_t NUMBER_TEXT_BYTES = 32;

// Each writes the text at `out` and returns its end.
char* write_double(char* out, double value);
char* write_index(char* out, std::uint32_t value);
char* write_integer(char* out, std::int32_t value);

}  // namespace morvex

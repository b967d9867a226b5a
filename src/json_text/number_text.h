// Numbers as Python's repr writes them, in the form the package's JSON text
// has (ujson's): the shortest digits that read back as the same double,
// fixed notation for decimal exponents -4 to 15, otherwise d.ddde+XX with no
// padding zeros; NaN, Infinity and -Infinity for the values JSON has none for.
#pragma once

#include <cstdint>
#include <string>

namespace morvex {

void append_double(std::string& text, double value);
void append_index(std::string& text, std::uint32_t value);
void append_integer(std::string& text, std::int32_t value);

}  // namespace morvex

// Strings as the package's JSON text writes them (ASCII only): the escapes
// \" \\ \b \f \n \r \t, \u00XX for the other control characters, DEL as it
// is, and \uXXXX (lower-case hex, surrogate pairs beyond the BMP) for every
// other character.
#pragma once

#include <cstddef>
#include <string_view>

namespace morvex {

// The most bytes the text of `length` bytes of UTF-8 takes: \u00XX for each.
constexpr std::size_t string_text_bound(std::size_t length) { return 6 * length; }

// Writes the text of the string, without its quotes, at `out` and returns
// its end; nullptr for bytes that are not UTF-8 as Python's strict decoder
// takes it (no surrogates, no overlong forms, nothing beyond U+10FFFF).
char* write_string_text(char* out, std::string_view utf8);

}  // namespace morvex

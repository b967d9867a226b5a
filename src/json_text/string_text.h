// Strings as the package's JSON text writes them (ASCII only): the escapes
// \" \\ \b \f \n \r \t, \u00XX for the other control characters, DEL as it
// is, and \uXXXX (lower-case hex, surrogate pairs beyond the BMP) for every
// other character.
#pragma once

#include <string>
#include <string_view>

namespace morvex {

// Appends the quoted string. False, with the text left partly appended, for
// bytes that are not UTF-8 as Python's strict decoder takes it (no
// surrogates, no overlong forms, nothing beyond U+10FFFF).
bool append_string(std::string& text, std::string_view utf8);

}  // namespace morvex

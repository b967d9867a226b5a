// Names travel to the document as str, so a name that is not UTF-8 is a
// decoding error of its record.
#pragma once

#include <string_view>

namespace morvex {

// Well-formed UTF-8 as Python's strict decoder takes it: no overlong forms,
// no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view text);

}  // namespace morvex

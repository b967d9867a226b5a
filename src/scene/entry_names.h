// The name of a body or constraint is its key up to the first NUL: Bullet
// keeps names as C strings.
#pragma once

#include <string>
#include <string_view>

namespace morvex {

inline std::string cut_name(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

}  // namespace morvex

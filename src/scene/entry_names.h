// The name of a body or constraint is its key up to the first NUL: Bullet
// keeps names as C strings.
#pragma once

#include <string>
#include <string_view>

namespace morvex {

inline std::string cut_name(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

// A name no element of the map has, for a later element of a name used
// before: the name with "#2" after it, or "#3", and so on. The same elements
// in the same order get the same names.
template <typename Map>
std::string unused_name(const Map& elements, const std::string& name) {
    for (unsigned long number = 2;; ++number) {
        std::string numbered = name + "#" + std::to_string(number);
        if (!elements.count(numbered)) return numbered;
    }
}

}  // namespace morvex

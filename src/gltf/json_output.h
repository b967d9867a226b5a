// The pieces of glTF's JSON text: numbers with the shortest digits that read
// back as the same double (with an exponent from 2^53 on), strings as UTF-8
// with JSON's escapes.
#pragma once

#include <string>
#include <string_view>

#include "scene/scene.h"

namespace morvex {

// False for NaN and infinities, which JSON cannot hold; "null" is written.
bool append_number(std::string& text, double value);
void append_quoted(std::string& text, std::string_view utf8);
bool append_triple(std::string& text, const Vec3& value);

}  // namespace morvex

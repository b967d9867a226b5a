// The document names of the enumerations. Names are ASCII, lower case and
// compared byte for byte: no case folding, no trimming.
#pragma once

#include <string_view>

#include "scene/scene.h"

namespace morvex {

// The table name of the first entry with this value, or nullptr when the
// value has none (ShapeType::none, out-of-range values).
const char* to_name(AxisDirection value);
const char* to_name(Axis value);
const char* to_name(BodyType value);
const char* to_name(ShapeType value);
const char* to_name(ConstraintType value);

// The value of the first entry whose name equals the text exactly.
bool from_name(std::string_view text, AxisDirection& value);
bool from_name(std::string_view text, Axis& value);
bool from_name(std::string_view text, BodyType& value);
bool from_name(std::string_view text, ShapeType& value);
bool from_name(std::string_view text, ConstraintType& value);

}  // namespace morvex

// A physics-02 constraint whole, as the joint node's extras hold it: its
// kind, state, frames, limits and its kind's fields in the document's names,
// numbers with the digits that read back the same, so that this writer's
// own joints come back exactly where glTF still agrees with them.
#pragma once

#include <string>

#include <simdjson.h>

#include "scene/scene.h"

namespace morvex {

// False where a number is not finite.
bool append_constraint_extras(std::string& text, const Constraint& constraint, double time_step);

// The constraint of such extras (its body names left empty) and the time
// step its drives were made with; false for extras that are not one.
bool read_constraint_extras(simdjson::dom::element extras, Constraint& constraint, double& time_step);

}  // namespace morvex

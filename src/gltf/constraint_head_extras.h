// The head of a constraint's record that its joint's glTF form holds nothing
// of: the debug draw size, the application's type and id, the feedback flag
// and the applied impulse. Kept in the root's extras.morvex under
// "constraint_heads", by constraint name, each where it is Bullet's default
// left out.
#pragma once

#include <string>

#include <simdjson.h>

#include "scene/scene.h"

namespace morvex {

// Appends ",\"constraint_heads\":{...}" where a constraint holds one of them;
// false where a number is not finite.
bool append_constraint_heads(const Scene& scene, std::string& members);

// The heads the root's extras hold, onto the constraints of their names.
void read_constraint_heads(simdjson::dom::element root_extras, Scene& scene);

}  // namespace morvex

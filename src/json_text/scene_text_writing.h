// Scene -> JSON text, byte for byte what the package's json_text writes for
// the document convert_to_json makes of the scene: its keys in that order,
// "$schema" last, one line, or `indent` spaces per level when it is above 0.
#pragma once

#include <cstddef>
#include <string>

#include "scene/scene.h"

namespace morvex {

// False when a name is not UTF-8, with that name in `undecodable_name`: the
// document has no str for it. Throws std::logic_error for an enumeration
// value without a name.
bool write_json_text(const Scene& scene, int indent, std::string& text, std::string& undecodable_name);

// At least the length of the scene's text, counted from its elements, vectors
// and names without writing it: write_json_text reserves it, so that the text
// is never copied as it grows.
std::size_t json_text_capacity(const Scene& scene, int indent);

}  // namespace morvex

// Scene -> JSON text, byte for byte what the package's json_text writes for
// the document convert_to_json_with_report makes of the scene in its schema:
// its keys in that order, physics-02's elements in the scene's order and
// physics-01's in name order, "$schema" last, one line, or `indent` spaces
// per level when it is above 0.
#pragma once

#include <string>

#include "json_text/text_blocks.h"
#include "scene/scene.h"

namespace morvex {

// Fills empty blocks. False when a name is not UTF-8, with that name in
// `undecodable_name`: the document has no str for it. Throws
// std::logic_error for an enumeration value without a name.
bool write_json_text(const Scene& scene, int indent, TextBlocks& text, std::string& undecodable_name);

}  // namespace morvex

// The keys of a parsed JSON document that the document's schema does not know:
// the reader ignores them, so a misspelt optional key silently gives its
// default. The order is that of the package's walk: an object's unknown keys
// in the text's order, then those below its known keys in the schemas' order.
#pragma once

#include <simdjson.h>

#include <string>
#include <vector>

#include "json_text/known_key_tree.h"
#include "scene/scene.h"

namespace morvex {

struct UnknownKey {
    std::string path;  // JSON path of the key itself
    std::string key;
    const KnownKey* known;  // the keys known in its object
    int known_count;
    // A key of a later schema in a document of physics-01, which ignores it.
    bool later_schema_key = false;
};

// Of a physics-02 document the keys no schema knows; of any other those
// physics-01 does not know, among them those a later schema knows, marked.
void find_unknown_keys(simdjson::dom::element document, DocumentSchema schema, std::vector<UnknownKey>& found);

}  // namespace morvex

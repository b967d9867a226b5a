// The keys of a parsed JSON document that no schema of the document knows:
// the reader ignores them, so a misspelt optional key silently gives its
// default. The order is that of the package's walk: an object's unknown keys
// in the text's order, then those below its known keys in the schemas' order.
#pragma once

#include <simdjson.h>

#include <string>
#include <vector>

#include "json_text/known_key_tree.h"

namespace morvex {

struct UnknownKey {
    std::string path;  // JSON path of the key itself
    std::string key;
    const KnownKey* known;  // the keys known in its object
    int known_count;
};

void find_unknown_keys(simdjson::dom::element document, std::vector<UnknownKey>& found);

}  // namespace morvex

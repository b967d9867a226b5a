#include "json_text/unknown_keys.h"

#include "json_text/known_keys.h"
#include "json_text/text_reader.h"

#include <string_view>
#include <unordered_set>

namespace morvex {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Schemas know a handful of keys per object; past this many in one object,
// the values of the later ones are not walked into.
constexpr int MAX_KEYS_VISITED = 64;

struct KeyWalk {
    const KeyTable& table;
    std::string path;
    std::vector<UnknownKey>& found;
};

void walk(KeyWalk& walk_state, int node_index, element value);

const KnownKey* find_known(const KnownKey* known, int count, std::string_view key) {
    for (int i = 0; i < count; ++i) {
        if (known[i].key == key) return known + i;
    }
    return nullptr;
}

// Whether a field before place has the key: a key written twice is one key
// of the dict json.loads makes.
bool seen_before(simdjson::dom::object object, std::string_view key, std::size_t place) {
    std::size_t index = 0;
    for (const simdjson::dom::key_value_pair field : object) {
        if (index++ == place) return false;
        if (field.key == key) return true;
    }
    return false;
}

void report(KeyWalk& walk_state, std::string_view key, const KnownKey* known, int count) {
    const std::size_t length = walk_state.path.size();
    walk_state.path.append("/").append(key);
    walk_state.found.push_back({walk_state.path, std::string(key), known, count});
    walk_state.path.resize(length);
}

void walk_below(KeyWalk& walk_state, std::string_view key, int node_index, element value) {
    const std::size_t length = walk_state.path.size();
    walk_state.path.append("/").append(key);
    walk(walk_state, node_index, value);
    walk_state.path.resize(length);
}

// The keys known in the object: its branch's for the tested key's value.
void known_keys_of(const KeyTable& table, const KeyNode& node, simdjson::dom::object object, const KnownKey*& known,
                   int& count) {
    known = table.keys + node.first_key;
    count = node.key_count;
    if (node.tested.empty()) return;
    // A default element has no document to ask its type: only a found one is looked at (a
    // constraint of the default kind has no "type").
    element tested;
    bool found = false;
    for (const simdjson::dom::key_value_pair field : object) {
        if (field.key != node.tested) continue;
        tested = field.value;
        found = true;
    }
    if (!found || tested.type() != element_type::STRING) return;
    const std::string_view value = tested.get_string().value_unsafe();
    for (int i = 0; i < node.branch_count; ++i) {
        const KeyBranch& branch = table.branches[node.first_branch + i];
        if (branch.value != value) continue;
        known = table.keys + branch.first_key;
        count = branch.key_count;
        return;
    }
}

void walk_object(KeyWalk& walk_state, const KeyNode& node, simdjson::dom::object object) {
    const KnownKey* known = nullptr;
    int count = 0;
    known_keys_of(walk_state.table, node, object, known, count);
    element values[MAX_KEYS_VISITED];
    bool present[MAX_KEYS_VISITED] = {};
    std::size_t place = 0;
    // Of a key written twice, the last value counts, as in json.loads.
    for (const simdjson::dom::key_value_pair field : object) {
        const KnownKey* match = find_known(known, count, field.key);
        if (match == nullptr) {
            if (!seen_before(object, field.key, place)) report(walk_state, field.key, known, count);
        } else if (match->node >= 0 && match - known < MAX_KEYS_VISITED) {
            values[match - known] = field.value;
            present[match - known] = true;
        }
        ++place;
    }
    for (int i = 0; i < count && i < MAX_KEYS_VISITED; ++i) {
        if (present[i]) walk_below(walk_state, known[i].key, known[i].node, values[i]);
    }
}

void walk(KeyWalk& walk_state, int node_index, element value) {
    const KeyNode& node = walk_state.table.nodes[node_index];
    switch (node.kind) {
    case KeyNodeKind::object:
        if (value.type() == element_type::OBJECT) walk_object(walk_state, node, value.get_object().value_unsafe());
        return;
    case KeyNodeKind::names: {
        if (value.type() != element_type::OBJECT) return;
        // Of two entries of one name, the last counts, at the place of the first, as in json.loads.
        const simdjson::dom::object entries = value.get_object().value_unsafe();
        for (const simdjson::dom::key_value_pair& field : distinct_fields(entries))
            walk_below(walk_state, field.key, node.child, field.value);
        return;
    }
    case KeyNodeKind::array: {
        if (value.type() != element_type::ARRAY) return;
        const simdjson::dom::array items = value.get_array().value_unsafe();
        std::size_t index = 0;
        for (const element item : items) walk_below(walk_state, std::to_string(index++), node.child, item);
        return;
    }
    }
}

void find_unknown_keys(const KeyTable& table, element document, std::vector<UnknownKey>& found) {
    KeyWalk walk_state{table, std::string(), found};
    walk(walk_state, 0, document);
}

}  // namespace

void find_unknown_keys(element document, DocumentSchema schema, std::vector<UnknownKey>& found) {
    if (schema == DocumentSchema::physics_02) return find_unknown_keys(EVERY_SCHEMA_KEYS, document, found);
    const std::size_t first = found.size();
    find_unknown_keys(PHYSICS_01_KEYS, document, found);
    if (found.size() == first) return;
    std::vector<UnknownKey> anywhere;
    find_unknown_keys(EVERY_SCHEMA_KEYS, document, anywhere);
    std::unordered_set<std::string_view> unknown_paths;
    for (const UnknownKey& unknown : anywhere) unknown_paths.insert(unknown.path);
    for (std::size_t i = first; i < found.size(); ++i)
        found[i].later_schema_key = unknown_paths.count(found[i].path) == 0;
}

}  // namespace morvex

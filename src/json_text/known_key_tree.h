// The keys the document's schemas know, as a table of nodes: objects of fixed
// keys, objects of named entries and arrays, each at a place of the document
// below which some object has keys to check. known_keys.h, which the build
// makes from the schema files, fills the tables: that of every schema and
// that of physics-01 alone.
#pragma once

#include <string_view>

namespace morvex {

enum class KeyNodeKind { object, names, array };

struct KnownKey {
    std::string_view key;
    int node;  // of the key's value; -1 where no object sits below it
};

// The keys an object knows when its tested key holds value.
struct KeyBranch {
    std::string_view value;
    int first_key;
    int key_count;
};

// An object's keys are those of its branch for the value of its tested key,
// and every branch's for another value. Named entries and array items are of
// the child node.
struct KeyNode {
    KeyNodeKind kind;
    int first_key;
    int key_count;
    std::string_view tested;
    int first_branch;
    int branch_count;
    int child;
};

// The nodes of one tree, node 0 its document, and the keys and branches they
// point into.
struct KeyTable {
    const KnownKey* keys;
    const KeyBranch* branches;
    const KeyNode* nodes;
};

}  // namespace morvex

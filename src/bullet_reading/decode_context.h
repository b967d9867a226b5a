// What the decoding of one rigid body or constraint record knows about it.
#pragma once

#include <string>
#include <unordered_map>

#include "bullet_reading/loader_blocks.h"
#include "scene/scene.h"

namespace morvex {

// The name each body record was given in the Scene, where that is not its
// record's own (physics-02 renames a later body of a name used before).
using BodyNames = std::unordered_map<const void*, std::string>;

struct DecodeContext {
    const LoaderBlocks& blocks;  // the only addresses a record pointer may be followed to
    int index;                   // 0-based position in the loader's list of rigid bodies or of constraints
    std::string name;            // record_name of the body or constraint
    // Set by a decoding that failed on content the Scene has no form for,
    // rather than on damaged data: the kind of the report it is left out as.
    mutable const char* unsupported = nullptr;
    const BodyNames* body_names = nullptr;  // physics-02: the names constraints refer to bodies by
    DocumentSchema schema = DocumentSchema::physics_01;  // physics-02 reads more kinds of shape
    bool constraint_class_in_messages = false;           // see ReadingOptions
};

}  // namespace morvex

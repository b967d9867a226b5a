// Records built in memory listed as blocks of the loader, each with the
// record type and size the loader would give it.
#pragma once

#include <cstring>

#include "bullet_reading/loader_blocks.h"

namespace morvex {

template <typename Record>
void add_records(LoaderBlocks& blocks, const Record* records, const char* type, std::size_t count = 1) {
    blocks[records] = {type, count * sizeof(Record)};
}

// Text, a chunk the loader keeps as it is.
inline void add_text(LoaderBlocks& blocks, const char* text) { blocks[text] = {"", std::strlen(text) + 1}; }

}  // namespace morvex

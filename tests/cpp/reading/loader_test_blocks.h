// Records built in memory listed as blocks of the loader, each with the
// record type and size the loader would give it.
#pragma once

#include <cstring>

#include "bullet_reading/loader_blocks.h"

namespace morvex {

// The old pointer of a block is its address here.
inline std::uint64_t old_pointer_of(const void* block) { return reinterpret_cast<std::uintptr_t>(block); }

template <typename Record>
void add_records(LoaderBlocks& blocks, const Record* records, const char* type, std::size_t count = 1) {
    blocks[records] = {type, count * sizeof(Record), old_pointer_of(records)};
}

// Text, a chunk the loader keeps as it is.
inline void add_text(LoaderBlocks& blocks, const char* text) {
    blocks[text] = {"", std::strlen(text) + 1, old_pointer_of(text)};
}

}  // namespace morvex

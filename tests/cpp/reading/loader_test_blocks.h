// Records built in memory listed as blocks of the loader, each with the
// record type and size the loader would give it.
#pragma once

#include <cstring>
#include <utility>

#include "bullet_reading/loader_blocks.h"

namespace morvex {

// The old pointer of a block is its address here.
inline std::uint64_t old_pointer_of(const void* block) { return reinterpret_cast<std::uintptr_t>(block); }

template <typename Record>
void add_records(LoaderBlocks& blocks, const Record* records, const char* type, std::size_t count = 1) {
    add_block(blocks, records, {type, count * sizeof(Record), old_pointer_of(records)});
}

// Text, a chunk the loader keeps as it is.
inline void add_text(LoaderBlocks& blocks, const char* text) {
    add_block(blocks, text, {"", std::strlen(text) + 1, old_pointer_of(text)});
}

// The block listed at `address`, to change.
inline LoaderBlock& block_at(LoaderBlocks& blocks, const void* address) {
    return blocks.blocks[*find_position(blocks.addresses, old_pointer_of(address))];
}

// The blocks but the one at `address`.
inline void remove_block(LoaderBlocks& blocks, const void* address) {
    LoaderBlocks kept;
    for (const PointerIndex::Slot& slot : blocks.addresses.slots)
        if (slot.key != 0 && slot.key != old_pointer_of(address))
            add_block(kept, reinterpret_cast<const void*>(slot.key), blocks.blocks[slot.position]);
    blocks = std::move(kept);
}

}  // namespace morvex

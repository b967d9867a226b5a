// The blocks of records and bytes the decoder reads, one per chunk of the
// data, with what each holds: made by Bullet's loader, or read straight from
// the chunks of data in this build's own layout (see native_records.h). A
// record's pointer is followed only when it is the key of one of these
// blocks, to a block of the records read there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bullet_check/bullet_data_check.h"
#include "bullet_check/pointer_index.h"

namespace bParse {
class btBulletFile;
}

namespace morvex {

// What the check planned for the chunk the block was made for, and where the
// block's bytes are, aligned for the records they hold.
struct LoaderBlock : LoaderChunk {
    LoaderBlock(const LoaderChunk& chunk, const void* data) : LoaderChunk(chunk), data(data) {}
    const void* data;
};

struct LoaderBlocks {
    std::vector<LoaderBlock> blocks;
    // The value a record's pointer to a block holds -> the block's position
    // in `blocks`: the block's address where Bullet's loader resolved the
    // pointers, the chunk's old pointer where records are read as written.
    PointerIndex addresses;
    bool keyed_by_old_pointers = false;  // else by the blocks' addresses
};

// The block each chunk the check listed leads to, as the loader made it from
// `buffer`: its allocations (btBulletFile::m_dataBlocks) begin with one per
// chunk of records, in their order. False when they do not.
bool collect_loader_blocks(const bParse::btBulletFile& file, const char* buffer, const std::vector<LoaderChunk>& chunks,
                           LoaderBlocks& blocks);

// A block at `address`, in place of any listed there before.
void add_block(LoaderBlocks& blocks, const void* address, const LoaderChunk& block);

// A block of bytes at `data`, found by `key`, in place of any found by it before.
void add_block(LoaderBlocks& blocks, std::uint64_t key, const LoaderChunk& block, const void* data);

inline const LoaderBlock* find_block(const LoaderBlocks& blocks, const void* pointer) {
    const std::uint32_t* position = find_position(blocks.addresses, reinterpret_cast<std::uintptr_t>(pointer));
    return position ? &blocks.blocks[*position] : nullptr;
}

// What a record's pointer to the block holds.
inline std::uint64_t key_of(const LoaderBlocks& blocks, const LoaderBlock& block) {
    return blocks.keyed_by_old_pointers ? block.old_pointer : reinterpret_cast<std::uintptr_t>(block.data);
}

// The same as find_block, looking first at the block after `near` in the
// data's order, where Bullet writes the name of a record: found there, the
// pointer costs no probe of the index. `near` is one of the blocks.
inline const LoaderBlock* find_block_after(const LoaderBlocks& blocks, const LoaderBlock& near, const void* pointer) {
    const std::size_t next = static_cast<std::size_t>(&near - blocks.blocks.data()) + 1;
    if (next < blocks.blocks.size()) {
        const LoaderBlock& block = blocks.blocks[next];
        if (!block.superseded && key_of(blocks, block) == reinterpret_cast<std::uintptr_t>(pointer)) return &block;
    }
    return find_block(blocks, pointer);
}

// Null is never a block, so a missing pointer and an unresolved one read the same.
inline bool is_block(const LoaderBlocks& blocks, const void* pointer) { return find_block(blocks, pointer) != nullptr; }

// The records of `block` as `count` records of `type` (a struct of Bullet's,
// of the size of Record), or null when it is not a block of at least as many
// of them.
template <typename Record>
const Record* as_records(const LoaderBlock* block, std::string_view type, std::size_t count) {
    if (!block || block->type != type || block->size / sizeof(Record) < count) return nullptr;
    return static_cast<const Record*>(block->data);
}

template <typename Record>
const Record* find_records(const LoaderBlocks& blocks, const void* pointer, std::string_view type, std::size_t count) {
    return as_records<Record>(find_block(blocks, pointer), type, count);
}

}  // namespace morvex

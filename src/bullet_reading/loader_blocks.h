// The blocks Bullet's loader made for the file's chunks, with what each
// holds. A pointer in a record that the loader could not resolve keeps its
// raw value from the file, so the decoder follows only pointers that are one
// of these addresses, to a block of the records it reads there.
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

// What the check planned for the chunk the block was made for.
using LoaderBlock = LoaderChunk;

struct LoaderBlocks {
    std::vector<LoaderBlock> blocks;
    PointerIndex addresses;  // a block's address to its position in `blocks`
};

// The block each chunk the check listed leads to, as the loader made it from
// `buffer`: its allocations (btBulletFile::m_dataBlocks) begin with one per
// chunk of records, in their order. False when they do not.
bool collect_loader_blocks(const bParse::btBulletFile& file, const char* buffer, std::vector<LoaderChunk> chunks,
                           LoaderBlocks& blocks);

// A block at `address`, in place of any listed there before.
void add_block(LoaderBlocks& blocks, const void* address, const LoaderBlock& block);

inline const LoaderBlock* find_block(const LoaderBlocks& blocks, const void* pointer) {
    const std::uint32_t* position = find_position(blocks.addresses, reinterpret_cast<std::uintptr_t>(pointer));
    return position ? &blocks.blocks[*position] : nullptr;
}

// Null is never a block, so a missing pointer and an unresolved one read the same.
inline bool is_block(const LoaderBlocks& blocks, const void* pointer) { return find_block(blocks, pointer) != nullptr; }

// `pointer`, found as `block`, as `count` records of `type` (a struct of
// Bullet's, of the size of Record), or null when it is not a block of at
// least as many of them.
template <typename Record>
const Record* as_records(const LoaderBlock* block, const void* pointer, std::string_view type, std::size_t count) {
    if (!block || block->type != type || block->size / sizeof(Record) < count) return nullptr;
    return static_cast<const Record*>(pointer);
}

template <typename Record>
const Record* find_records(const LoaderBlocks& blocks, const void* pointer, std::string_view type, std::size_t count) {
    return as_records<Record>(find_block(blocks, pointer), pointer, type, count);
}

}  // namespace morvex

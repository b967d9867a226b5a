// The blocks Bullet's loader made for the file's chunks, with what each
// holds. A pointer in a record that the loader could not resolve keeps its
// raw value from the file, so the decoder follows only pointers that are one
// of these addresses, to a block of the records it reads there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bullet_check/bullet_data_check.h"

namespace bParse {
class btBulletFile;
}

namespace morvex {

struct LoaderBlock {
    std::string_view type;  // the record type in memory layout; empty: bytes as in the file
    std::size_t size;
    std::uint64_t old_pointer;  // the chunk's, as the file stores it
};

using LoaderBlocks = std::unordered_map<const void*, LoaderBlock>;

// The block of each chunk the check listed, found by its old pointer.
LoaderBlocks collect_loader_blocks(bParse::btBulletFile& file, const std::vector<LoaderChunk>& chunks);

// Null is never a block, so a missing pointer and an unresolved one read the same.
inline bool is_block(const LoaderBlocks& blocks, const void* pointer) { return blocks.count(pointer) != 0; }

inline const LoaderBlock* find_block(const LoaderBlocks& blocks, const void* pointer) {
    const auto found = blocks.find(pointer);
    return found == blocks.end() ? nullptr : &found->second;
}

// `pointer` as `count` records of `type` (a struct of Bullet's, of the size
// of Record), or null when it is not a block of at least as many of them.
template <typename Record>
const Record* find_records(const LoaderBlocks& blocks, const void* pointer, std::string_view type, std::size_t count) {
    const LoaderBlock* block = find_block(blocks, pointer);
    if (!block || block->type != type || block->size / sizeof(Record) < count) return nullptr;
    return static_cast<const Record*>(pointer);
}

}  // namespace morvex

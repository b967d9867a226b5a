/*
 * Pairs the planned blocks with the addresses the loader gave them, so that a pointer in a record
 * can be checked and typed. The index holds positions in the vector rather than pointers, so
 * add_block may let the vector grow.
 */
#include "bullet_reading/loader_blocks.h"

#include <BulletFileLoader/btBulletFile.h>

#include <utility>

namespace morvex {
namespace {

// A block listed again at one address replaces the earlier one.
void enter_block(LoaderBlocks& blocks, const void* address, std::uint32_t position) {
    bool added;
    std::uint32_t& entered = enter_key(blocks.addresses, reinterpret_cast<std::uintptr_t>(address), position, added);
    entered = position;
}

}  // namespace

bool collect_loader_blocks(const bParse::btBulletFile& file, const char* buffer, std::vector<LoaderChunk> chunks,
                           LoaderBlocks& blocks) {
    blocks.blocks = std::move(chunks);
    reserve_keys(blocks.addresses, blocks.blocks.size());
    int allocation = 0;
    for (std::size_t i = 0; i < blocks.blocks.size(); ++i) {
        const LoaderBlock& block = blocks.blocks[i];
        const void* address = buffer + block.body;
        if (block.allocated) {
            // Fewer allocations than planned leaves no address to pair this block with.
            if (allocation == file.m_dataBlocks.size()) return false;
            address = file.m_dataBlocks[allocation++];
        }
        // A superseded block has still used up its allocation above, which keeps the later blocks
        // in step.
        if (!block.superseded) enter_block(blocks, address, static_cast<std::uint32_t>(i));
    }
    return true;
}

void add_block(LoaderBlocks& blocks, const void* address, const LoaderBlock& block) {
    blocks.blocks.push_back(block);
    enter_block(blocks, address, static_cast<std::uint32_t>(blocks.blocks.size() - 1));
}

}  // namespace morvex

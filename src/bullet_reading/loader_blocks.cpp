#include "bullet_reading/loader_blocks.h"

#include <BulletFileLoader/btBulletFile.h>

namespace morvex {
namespace {

// Two chunks the loader maps to one block are copies of one chunk: the later
// position stands for both.
void enter_block(LoaderBlocks& blocks, const void* address, std::uint32_t position) {
    bool added;
    std::uint32_t& entered = enter_key(blocks.addresses, reinterpret_cast<std::uintptr_t>(address), position, added);
    entered = position;
}

}  // namespace

LoaderBlocks collect_loader_blocks(bParse::btBulletFile& file, std::vector<LoaderChunk> chunks) {
    LoaderBlocks blocks{std::move(chunks), {}};
    reserve_keys(blocks.addresses, blocks.blocks.size());
    for (std::size_t i = 0; i < blocks.blocks.size(); ++i) {
        void* old_pointer = reinterpret_cast<void*>(static_cast<std::uintptr_t>(blocks.blocks[i].old_pointer));
        if (const void* block = file.findLibPointer(old_pointer)) enter_block(blocks, block, static_cast<std::uint32_t>(i));
    }
    return blocks;
}

void add_block(LoaderBlocks& blocks, const void* address, const LoaderBlock& block) {
    blocks.blocks.push_back(block);
    enter_block(blocks, address, static_cast<std::uint32_t>(blocks.blocks.size() - 1));
}

}  // namespace morvex

#include "bullet_reading/loader_blocks.h"

#include <BulletFileLoader/btBulletFile.h>

namespace morvex {
namespace {

// A block listed again under one key supersedes the earlier one.
void enter_block(LoaderBlocks& blocks, std::uint64_t key, std::uint32_t position) {
    bool added;
    std::uint32_t& entered = enter_key(blocks.addresses, key, position, added);
    if (!added) blocks.blocks[entered].superseded = true;
    entered = position;
}

}  // namespace

bool collect_loader_blocks(const bParse::btBulletFile& file, const char* buffer, const std::vector<LoaderChunk>& chunks,
                           LoaderBlocks& blocks) {
    blocks.blocks.reserve(chunks.size());
    reserve_keys(blocks.addresses, chunks.size());
    int allocation = 0;
    for (const LoaderChunk& chunk : chunks) {
        const void* data = buffer + chunk.body;
        if (chunk.allocated) {
            if (allocation == file.m_dataBlocks.size()) return false;
            data = file.m_dataBlocks[allocation++];
        }
        blocks.blocks.emplace_back(chunk, data);
        if (!chunk.superseded)
            enter_block(blocks, reinterpret_cast<std::uintptr_t>(data), static_cast<std::uint32_t>(blocks.blocks.size() - 1));
    }
    return true;
}

void add_block(LoaderBlocks& blocks, const void* address, const LoaderChunk& block) {
    add_block(blocks, reinterpret_cast<std::uintptr_t>(address), block, address);
}

void add_block(LoaderBlocks& blocks, std::uint64_t key, const LoaderChunk& block, const void* data) {
    blocks.blocks.emplace_back(block, data);
    enter_block(blocks, key, static_cast<std::uint32_t>(blocks.blocks.size() - 1));
}

}  // namespace morvex

#include "bullet_reading/loader_blocks.h"

#include <BulletFileLoader/btBulletFile.h>

namespace morvex {

LoaderBlocks collect_loader_blocks(bParse::btBulletFile& file, const std::vector<LoaderChunk>& chunks) {
    LoaderBlocks blocks;
    blocks.reserve(chunks.size());
    for (const LoaderChunk& chunk : chunks) {
        void* old_pointer = reinterpret_cast<void*>(static_cast<std::uintptr_t>(chunk.old_pointer));
        if (const void* block = file.findLibPointer(old_pointer))
            blocks.emplace(block, LoaderBlock{chunk.type, chunk.size, chunk.old_pointer});
    }
    return blocks;
}

}  // namespace morvex

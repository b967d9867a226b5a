#include "bullet_reading/loader_blocks.h"

#include <BulletFileLoader/btBulletFile.h>

namespace morvex {

LoaderBlocks collect_loader_blocks(bParse::btBulletFile& file) {
    const bParse::bPtrMap& pointers = file.getLibPointers();
    LoaderBlocks blocks;
    blocks.reserve(static_cast<std::size_t>(pointers.size()));
    for (int i = 0; i < pointers.size(); ++i) {
        const bParse::bStructHandle* block = *pointers.getAtIndex(i);
        if (block) blocks.insert(block);
    }
    return blocks;
}

}  // namespace morvex

// The addresses of the records that Bullet's loader made. A pointer in a
// record that the loader could not resolve keeps its raw value from the file,
// so the decoder follows only pointers that are one of these addresses.
#pragma once

#include <unordered_set>

namespace bParse {
class btBulletFile;
}

namespace morvex {

using LoaderBlocks = std::unordered_set<const void*>;

// Every block the loader made for the file's chunks: converted records, which
// the loader ends with zero bytes, and the chunks it kept in place in its
// buffer.
LoaderBlocks collect_loader_blocks(bParse::btBulletFile& file);

// Null is never a block, so a missing pointer and an unresolved one read the same.
inline bool is_block(const LoaderBlocks& blocks, const void* pointer) { return blocks.count(pointer) != 0; }

}  // namespace morvex

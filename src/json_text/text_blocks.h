// A text written in blocks, one after another, and copied once into its final
// place. The writer asks for room before each piece it writes and a new block
// begins where the current one has too little, so no part of the text is
// copied as it grows. Blocks of a few MiB are taken from the allocator's
// heap once it has seen them freed, where room for a whole large text is a
// fresh mapping whose every page faults in, on each conversion.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace morvex {

// Room of a block; a piece larger than that (a name of many MiB) gets a block
// of its own size.
constexpr std::size_t TEXT_BLOCK_BYTES = std::size_t(4) << 20;

struct TextBlock {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

struct TextBlocks {
    std::vector<TextBlock> ended;
    TextBlock current;  // its size is out - bytes while it is written
    char* out = nullptr;
    char* end = nullptr;
};

// Ends the current block, if any, and begins one with room for `bytes`.
void begin_block(TextBlocks& blocks, std::size_t bytes);

// Where `bytes` bytes can be written; the writer moves `out` past them.
inline char* room_for(TextBlocks& blocks, std::size_t bytes) {
    if (static_cast<std::size_t>(blocks.end - blocks.out) < bytes) begin_block(blocks, bytes);
    return blocks.out;
}

std::size_t text_length(const TextBlocks& blocks);
// Copies the whole text to `out`, which has room for text_length bytes.
void copy_text(const TextBlocks& blocks, char* out);
std::string joined_text(const TextBlocks& blocks);

}  // namespace morvex

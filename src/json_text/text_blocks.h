// A text written in blocks, one after another, and copied once into its final
// place. A block is ended before it outgrows its room, so no part of the text
// is copied as it grows. Blocks of a few MiB are taken from the allocator's
// heap once it has seen them freed, where room for a whole large text is a
// fresh mapping whose every page faults in, on each conversion.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace morvex {

// Room of a block, and what is left of it when the block is ended: more than
// the writer appends between two checks (one body or constraint, or one item
// of a list) but for names of many KiB, for which a block grows as a string.
constexpr std::size_t TEXT_BLOCK_BYTES = std::size_t(4) << 20;
constexpr std::size_t TEXT_BLOCK_MARGIN = std::size_t(256) << 10;

struct TextBlocks {
    std::vector<std::string> ended;
    std::string current;  // where the text goes on
};

// Gives the current block its room.
void begin_text(TextBlocks& blocks);
// Begins a new block when the current one is nearly full.
void end_block_when_full(TextBlocks& blocks);

std::size_t text_length(const TextBlocks& blocks);
// Copies the whole text to `out`, which has room for text_length bytes.
void copy_text(const TextBlocks& blocks, char* out);
std::string joined_text(const TextBlocks& blocks);

}  // namespace morvex

/*
 * Grows a text as a list of ended strings plus a current one, then copies them in order into one
 * place.
 */
#include "json_text/text_blocks.h"

#include <cstring>

namespace morvex {

void begin_text(TextBlocks& blocks) { blocks.current.reserve(TEXT_BLOCK_BYTES); }

void end_block_when_full(TextBlocks& blocks) {
    // With 4 MiB of room and a margin of 256 KiB, a block ends once it holds 3.75 MiB.
    if (blocks.current.size() + TEXT_BLOCK_MARGIN < TEXT_BLOCK_BYTES) return;
    blocks.ended.push_back(std::move(blocks.current));
    // A moved-from string has unspecified contents, so a fresh one is assigned.
    blocks.current = std::string();
    begin_text(blocks);
}

std::size_t text_length(const TextBlocks& blocks) {
    std::size_t length = blocks.current.size();
    for (const std::string& block : blocks.ended) length += block.size();
    return length;
}

void copy_text(const TextBlocks& blocks, char* out) {
    for (const std::string& block : blocks.ended) {
        std::memcpy(out, block.data(), block.size());
        out += block.size();
    }
    std::memcpy(out, blocks.current.data(), blocks.current.size());
}

std::string joined_text(const TextBlocks& blocks) {
    std::string text(text_length(blocks), '\0');
    copy_text(blocks, text.data());
    return text;
}

}  // namespace morvex

#include "json_text/text_blocks.h"

#include <algorithm>
#include <cstring>

namespace morvex {
namespace {

std::size_t current_size(const TextBlocks& blocks) {
    return blocks.current.bytes ? static_cast<std::size_t>(blocks.out - blocks.current.bytes.get()) : 0;
}

}  // namespace

void begin_block(TextBlocks& blocks, std::size_t bytes) {
    const std::size_t room = std::max(bytes, TEXT_BLOCK_BYTES);
    TextBlock next{std::unique_ptr<char[]>(new char[room]), 0};
    if (blocks.current.bytes) {
        blocks.current.size = current_size(blocks);
        blocks.ended.push_back(std::move(blocks.current));
    }
    blocks.current = std::move(next);
    blocks.out = blocks.current.bytes.get();
    blocks.end = blocks.out + room;
}

std::size_t text_length(const TextBlocks& blocks) {
    std::size_t length = current_size(blocks);
    for (const TextBlock& block : blocks.ended) length += block.size;
    return length;
}

void copy_text(const TextBlocks& blocks, char* out) {
    for (const TextBlock& block : blocks.ended) {
        std::memcpy(out, block.bytes.get(), block.size);
        out += block.size;
    }
    if (blocks.current.bytes) std::memcpy(out, blocks.current.bytes.get(), current_size(blocks));
}

std::string joined_text(const TextBlocks& blocks) {
    std::string text(text_length(blocks), '\0');
    copy_text(blocks, text.data());
    return text;
}

}  // namespace morvex

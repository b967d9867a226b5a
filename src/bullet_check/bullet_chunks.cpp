#include "bullet_check/bullet_chunks.h"

#include <cstring>

namespace morvex {
namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// With 8-byte pointers the pointer ends at offset + 16, the two numbers after it at offset + 24,
// where the body starts.
bool read_chunk(const ByteRange& data, const BulletHeader& header, std::size_t offset, Chunk& chunk) {
    const std::size_t pointer_end = offset + 8 + header.pointer_size;
    std::int32_t length, dna_index, count;
    if (!read_i32(data, offset + 4, length) ||
        !read_machine_pointer(data, offset + 8, header.pointer_size, chunk.old_pointer) ||
        !read_i32(data, pointer_end, dna_index) || !read_i32(data, pointer_end + 4, count))
        return false;
    const std::size_t body = offset + chunk_header_size(header);
    // The sign is tested before the cast, which would turn -1 into a huge size.
    if (length < 0 || !fits(data, body, static_cast<std::size_t>(length))) return false;
    std::memcpy(chunk.code, data.data + offset, 4);
    chunk.offset = offset;
    chunk.body = body;
    chunk.length = static_cast<std::size_t>(length);
    chunk.dna_index = dna_index;
    chunk.count = count;
    return true;
}

Chunk bare_dna(const ByteRange& data, std::size_t offset) {
    Chunk chunk{{'S', 'D', 'N', 'A'}, offset, offset, data.size - offset, 0, -1, 0};
    return chunk;
}

}  // namespace

bool read_bullet_header(const unsigned char* data, std::size_t length, BulletHeader& header) {
    if (length < BULLET_HEADER_SIZE || std::memcmp(data, "BULLET", 6) != 0) return false;
    if (!is_digit(data[9]) || !is_digit(data[10]) || !is_digit(data[11])) return false;
    header.pointer_size = data[7] == '-' ? 8 : 4;
    header.big_endian = data[8] == 'V';
    header.double_precision = data[6] == 'd';
    header.version = (data[9] - '0') * 100 + (data[10] - '0') * 10 + (data[11] - '0');
    return true;
}

bool walk_chunks(const ByteRange& data, const BulletHeader& header, std::vector<Chunk>& chunks) {
    std::size_t offset = BULLET_HEADER_SIZE;
    // Each accepted body fits in the data, so the offset can land on the end but not pass it.
    while (offset != data.size) {
        // Tested before read_chunk, which would take DNA bytes for a length and pointer.
        if (has_bytes(data, offset, "SDNA", 4)) {
            chunks.push_back(bare_dna(data, offset));
            return true;
        }
        Chunk chunk;
        if (!read_chunk(data, header, offset, chunk)) return false;
        chunks.push_back(chunk);
        if (has_code(chunk, "ENDB")) return true;
        offset += chunk_header_size(header) + chunk.length;
    }
    return true;
}

bool has_code(const Chunk& chunk, const char* code) { return std::memcmp(chunk.code, code, 4) == 0; }

bool find_dna(const std::vector<Chunk>& chunks, DnaPlace& place) {
    std::size_t found = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (has_code(chunks[i], "SDNA")) {
            // A bare DNA after a "DNA1" chunk is refused as ambiguous.
            if (found != 0) return false;
            place = {i, chunks[i].offset, chunks[i].length};
            return true;
        }
        if (has_code(chunks[i], "DNA1")) {
            place = {i, chunks[i].body, chunks[i].length};
            ++found;
        }
    }
    // None or several "DNA1" chunks fail, though place may already be overwritten.
    return found == 1;
}

}  // namespace morvex

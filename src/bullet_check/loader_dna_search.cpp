#include "bullet_check/loader_dna_search.h"

#include <climits>
#include <cstdint>

namespace morvex {
namespace {

// Bullet 2.76 wrote files without a "DNA1" chunk; the loader stops at the
// first bare DNA for that version.
constexpr int VERSION_WITHOUT_DNA_CHUNK = 276;

// The loader reads a chunk header at every "DNA1" and takes the DNA that
// follows when the chunk's len is not negative and len plus the header
// stays an int.
bool read_dna_chunk_at(const ByteRange& data, const BulletHeader& header, std::size_t offset, std::size_t& dna) {
    const std::size_t header_size = chunk_header_size(header);
    std::int32_t length;
    if (!fits(data, offset, header_size) || !read_i32(data, offset + 4, length)) return false;
    if (length > INT_MAX - static_cast<std::int32_t>(header_size)) return false;
    const bool taken = length >= 0 && has_bytes(data, offset + header_size, "SDNANAME", 8);
    dna = taken ? offset + header_size : 0;
    return true;
}

}  // namespace

bool find_loader_dna(const ByteRange& data, const BulletHeader& header, std::size_t& offset) {
    offset = 0;
    bool after_rend = false;
    for (std::size_t i = 0; i < data.size; ++i) {
        const unsigned char first = data.data[i];
        // Only these letters start a text the loader looks for.
        if (first != 'R' && first != 'D' && first != 'S') continue;
        if (!after_rend && has_bytes(data, i, "REND", 4)) after_rend = true;
        if (has_bytes(data, i, "DNA1", 4)) {
            if (!read_dna_chunk_at(data, header, i, offset)) return false;
        } else if (has_bytes(data, i, "SDNANAME", 8)) {
            offset = i;
            if (header.version == VERSION_WITHOUT_DNA_CHUNK) break;
        }
        if (after_rend && offset) break;
    }
    return true;
}

}  // namespace morvex

#include "bullet_check/loader_dna_search.h"

#include <climits>
#include <cstdint>
#include <cstring>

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

enum class Search { go_on, done, unreadable };

// The loader's look at one position of the buffer.
Search look_at(const ByteRange& data, const BulletHeader& header, std::size_t i, bool& after_rend,
               std::size_t& offset) {
    if (!after_rend && has_bytes(data, i, "REND", 4)) after_rend = true;
    if (has_bytes(data, i, "DNA1", 4)) {
        if (!read_dna_chunk_at(data, header, i, offset)) return Search::unreadable;
    } else if (has_bytes(data, i, "SDNANAME", 8)) {
        offset = i;
        if (header.version == VERSION_WITHOUT_DNA_CHUNK) return Search::done;
    }
    return after_rend && offset ? Search::done : Search::go_on;
}

}  // namespace

// Every text the loader looks for has an 'N' one or two bytes after its
// start, so only the two positions before each 'N' can start one: they are
// looked at in the loader's order, and the rest of the buffer is skipped.
bool find_loader_dna(const ByteRange& data, const BulletHeader& header, std::size_t& offset) {
    offset = 0;
    bool after_rend = false;
    std::size_t unseen = 0;
    const unsigned char* const end = data.data + data.size;
    for (const unsigned char* n = data.data; (n = static_cast<const unsigned char*>(std::memchr(n, 'N', end - n)));
         ++n) {
        const auto at = static_cast<std::size_t>(n - data.data);
        for (std::size_t i = at < unseen + 2 ? unseen : at - 2; i < at; ++i) {
            const Search search = look_at(data, header, i, after_rend, offset);
            if (search != Search::go_on) return search == Search::done;
        }
        unseen = at + 1;
    }
    return true;
}

}  // namespace morvex

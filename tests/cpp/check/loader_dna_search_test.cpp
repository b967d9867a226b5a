// The search for the loader's DNA, which skips to the letters its texts hold,
// against the loader's own loop over every byte of the buffer.
#include "bullet_check/loader_dna_search.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

namespace morvex {
namespace {

// bFile::parseInternal's search as it is written: each position in turn.
bool search_every_byte(const ByteRange& data, const BulletHeader& header, std::size_t& offset) {
    offset = 0;
    bool after_rend = false;
    const std::size_t header_size = chunk_header_size(header);
    for (std::size_t i = 0; i < data.size; ++i) {
        if (!after_rend && has_bytes(data, i, "REND", 4)) after_rend = true;
        if (has_bytes(data, i, "DNA1", 4)) {
            std::int32_t length;
            if (!fits(data, i, header_size) || !read_i32(data, i + 4, length)) return false;
            if (length > INT_MAX - static_cast<std::int32_t>(header_size)) return false;
            offset = length >= 0 && has_bytes(data, i + header_size, "SDNANAME", 8) ? i + header_size : 0;
        } else if (has_bytes(data, i, "SDNANAME", 8)) {
            offset = i;
            if (header.version == 276) break;
        }
        if (after_rend && offset) break;
    }
    return true;
}

// Buffers pieced together from the texts, their parts and lengths around the
// limits, in every layout of header.
TEST(LoaderDnaSearch, FindsWhatTheLoadersLoopFinds) {
    const std::string pieces[] = {"REND", "DNA1", "SDNANAME", "SDNA", "NAME", "N",  "NN", "RE", "SD",
                                  "D",    "S",    "R",        "DN",   "1",    "\x10\0\0\0", "\xf0\xff\xff\x7f",
                                  "\0\0\0\x10", std::string(12, 'x')};
    std::mt19937 random(16);
    for (int round = 0; round < 20000; ++round) {
        std::string buffer;
        const int count = static_cast<int>(random() % 24);
        for (int i = 0; i < count; ++i) buffer += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        const BulletHeader header{random() % 2 ? 8 : 4, random() % 2 == 0, random() % 2 ? 276 : 324};
        const ByteRange data{reinterpret_cast<const unsigned char*>(buffer.data()), buffer.size(), header.big_endian};
        std::size_t expected = 1, found = 2;
        const bool readable = search_every_byte(data, header, expected);
        ASSERT_EQ(find_loader_dna(data, header, found), readable) << buffer;
        if (readable) {
            ASSERT_EQ(found, expected) << buffer;
        }
    }
}

}  // namespace
}  // namespace morvex

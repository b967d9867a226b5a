// The framing of Bullet data: the 12-byte header and the list of chunks that
// follows it, each a header and `len` bytes of body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bullet_check/byte_range.h"

namespace morvex {

constexpr std::size_t BULLET_HEADER_SIZE = 12;

struct BulletHeader {
    int pointer_size;       // 8 after '-', else 4
    bool big_endian;        // 'V'
    bool double_precision;  // 'd'
    int version;       // the three digits, 324 for Bullet 3.24
};

struct Chunk {
    char code[4];
    std::size_t offset;  // of the chunk header
    std::size_t body;    // offset of the body, which follows the header
    std::size_t length;  // of the body
    std::uint64_t old_pointer;
    int dna_index;
    int count;
};

// "BULLET", then bytes for precision, pointer size and byte order, which the
// loader reads as it does here (any other value is the default), then three
// digits of version.
bool read_bullet_header(const unsigned char* data, std::size_t length, BulletHeader& header);

// The header of a chunk: code, len, old pointer, dna_nr, nr.
inline std::size_t chunk_header_size(const BulletHeader& header) { return 16 + header.pointer_size; }

// Every chunk from the end of the header, each inside the data, up to and
// including an "ENDB" chunk or exactly to the end of the data. A chunk coded
// "SDNA" ends the walk as it ends the loader's: Bullet 2.76 wrote its DNA bare
// after the last chunk, with no chunk header of its own. That chunk is listed
// with the rest of the data as its body, from its code on.
bool walk_chunks(const ByteRange& data, const BulletHeader& header, std::vector<Chunk>& chunks);

bool has_code(const Chunk& chunk, const char* code);

// Where the DNA lies: the body of the one "DNA1" chunk, or, as Bullet 2.76
// wrote it, bare from an "SDNA" code after the last chunk to the end of the
// data. The loader reads the chunks before it as records.
struct DnaPlace {
    std::size_t chunk;  // the walked chunks before it are records
    std::size_t start;
    std::size_t length;
};

bool find_dna(const std::vector<Chunk>& chunks, DnaPlace& place);

}  // namespace morvex

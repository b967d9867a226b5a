// What Bullet's loader makes of the records of one chunk: the file's DNA
// against the DNA compiled into Bullet (the memory DNA). A struct the two
// describe alike is copied as it is; any other struct the memory DNA knows by
// name is converted member by member into a new block of its memory layout;
// the rest are copied as they are and never read as records.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "bullet_check/bullet_chunks.h"
#include "bullet_check/bullet_dna.h"

namespace morvex {

// The DNA of this build of Bullet, the layout of every converted record.
const Dna& memory_dna();

struct RecordConversion {
    const Dna& file;
    std::vector<bool> equal;  // per file struct: the loader's "same as in memory"
    bool broken_dna;          // Bullet 2.76 files whose DNA names a member "int"
    bool big_endian;
    std::size_t data_size;    // of the data the records are read from
};

RecordConversion compare_dna(const Dna& file, const BulletHeader& header, std::size_t data_size);

// The struct of the memory DNA the loader converts the chunk's records into,
// or -1 when it copies them as they are or drops them.
int converted_struct(const RecordConversion& conversion, const Chunk& chunk);

// A block the loader makes for a chunk and what it holds.
struct PlannedBlock {
    bool made;              // false: the loader drops the chunk
    std::string_view type;  // records in memory layout, empty for bytes as in the file
    std::size_t size;
    bool converted = false;  // converted record by record, each entered under its address in the loader's table
};

// The chunk's records must lie inside it, and the loader's work and memory on
// them must stay within a small multiple of the chunk's own length.
bool plan_block(const RecordConversion& conversion, const Chunk& chunk, PlannedBlock& block);

}  // namespace morvex

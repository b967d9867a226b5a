// The structural check of Bullet data before Bullet's loader sees it. The
// loader trusts the data: lengths, counts, offsets and indices it reads are
// used as they are. The check establishes all the loader relies on, reading
// no byte outside the data and doing work linear in its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bullet_check/pointer_index.h"

namespace morvex {

// A block the loader will make for one chunk it reads, found again after
// loading where the loader put it.
struct LoaderChunk {
    std::string_view type;  // the record type of the block in memory layout; empty: bytes as in the file
    std::size_t size;       // bytes of the block
    std::uint64_t old_pointer = 0;
    char code[4] = {};  // the chunk's, which files it in the loader's lists of records
    // The loader allocates a block for each chunk of records, in the order of
    // the chunks, and leaves any other chunk where it is in the data, at the
    // offset of its body (data the loader reads is shorter than 2 GiB).
    bool allocated = false;
    std::uint32_t body = 0;
    // The loader resolves the pointers of the chunk's first `count` records
    // only: those after them keep the values of the file.
    std::size_t resolved = 0;
    // A later chunk of the same old pointer has the block the pointer leads to.
    bool superseded = false;
};

// What the loader will do with data that passed the check.
struct LoaderPlan {
    std::vector<LoaderChunk> chunks;  // the blocks it makes
    // The header names 8-byte pointers, little-endian order and this build's
    // Bullet version, and the one DNA is the loader's own byte for byte: the
    // loader may then take its own DNA for the file's, finds every struct
    // equal to its own and converts nothing, and each chunk's body holds its
    // records as this build lays them out, whatever the header's precision.
    bool native_layout = false;
    int version = 0;                // the header's
    bool double_precision = false;  // the header's 'd'
    // Data in this build's own layout checked for reading from its chunks:
    // the check left out what only Bullet's loader needs (the chains of its
    // tables of old pointers), so the loader must not read it. The blocks
    // are then found by their old pointers in `blocks_by_old_pointer`: the
    // position in `chunks` of the block of each old pointer that has one.
    bool reads_chunks = false;
    PointerIndex blocks_by_old_pointer;
    // Why the check refused the data, when it did.
    std::string refusal;
};

// Who reads data in this build's own layout; any other data only Bullet's loader reads.
enum class OwnLayoutReader { loader, chunks };

// True when the data can be read safely (by the loader unless the plan
// reads_chunks); `plan` then says how.
bool check_bullet_data(const unsigned char* data, std::size_t length, LoaderPlan& plan,
                       OwnLayoutReader own_layout_reader = OwnLayoutReader::loader);

}  // namespace morvex

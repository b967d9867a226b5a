// The structural check of Bullet data before Bullet's loader sees it. The
// loader trusts the data: lengths, counts, offsets and indices it reads are
// used as they are. The check establishes all the loader relies on, reading
// no byte outside the data and doing work linear in its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace morvex {

// A block the loader will make for one chunk it reads, found again after
// loading by the chunk's old pointer.
struct LoaderChunk {
    std::uint64_t old_pointer;
    std::string_view type;  // the record type of the block in memory layout; empty: bytes as in the file
    std::size_t size;       // bytes of the block
};

// True when the loader can read the data safely; `chunks` then lists the
// blocks it makes.
bool check_bullet_data(const unsigned char* data, std::size_t length, std::vector<LoaderChunk>& chunks);

}  // namespace morvex

// Where Bullet's loader takes the DNA from. It does not follow the chunks: it
// searches the whole buffer for the bytes "DNA1" followed, one chunk header
// on, by "SDNANAME", and for a bare "SDNANAME", inside any chunk's body too,
// and keeps the last match (or the first after a "REND").
#pragma once

#include <cstddef>

#include "bullet_check/bullet_chunks.h"

namespace morvex {

// Replays that search; false when it would read past the data. `offset` is
// where the loader's DNA starts, 0 when it finds none.
bool find_loader_dna(const ByteRange& data, const BulletHeader& header, std::size_t& offset);

}  // namespace morvex

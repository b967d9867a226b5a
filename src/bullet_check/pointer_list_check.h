// "**" members, as in soft bodies' lists of materials. In a record the loader
// copies as it is, it resolves such a member by walking the pointers at its
// target and replacing each one it knows, up to one it does not know, with
// no bound but that.
#pragma once

#include <vector>

#include "bullet_check/bullet_chunks.h"
#include "bullet_check/record_conversion.h"

namespace morvex {

// Every target of such a member in the chunks the loader reads is a block the
// loader made, zeroed past its end, and of whole pointers, so the walk stops
// inside it.
bool check_pointer_lists(const ByteRange& data, const BulletHeader& header, const RecordConversion& conversion,
                         const std::vector<Chunk>& chunks);

// In a record the loader converts, it replaces such a member with a new
// array of the target chunk's length in pointers, read from the block it made
// for the target: that block must hold them. Their bytes together stay within
// the data's length, as the loader allocates for each.
bool check_converted_pointer_lists(const ByteRange& data, const BulletHeader& header,
                                   const RecordConversion& conversion, const std::vector<Chunk>& chunks);

}  // namespace morvex

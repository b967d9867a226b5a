// The records of Bullet data the decoder reads, by whichever path they were
// read: its blocks, the loader's lists of records by chunk code, and what the
// header and DNA say of them.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "bullet_reading/loader_blocks.h"
#include "bullet_reading/record_members.h"

namespace bParse {
class btBulletFile;
}

namespace morvex {

struct FileRecords {
    LoaderBlocks blocks;
    // Each chunk of records of the code, in the data's order; null for one
    // whose block no pointer leads to (the loader lists it all the same).
    std::vector<const LoaderBlock*> rigid_bodies;     // "RBDY"
    std::vector<const LoaderBlock*> constraints;      // "CONS"
    std::vector<const LoaderBlock*> collision_objects;  // "COBJ"
    std::vector<const LoaderBlock*> dynamics_worlds;  // "DWLD"
    std::size_t soft_bodies = 0;                      // "SBDY"
    std::size_t multibodies = 0;                      // "MBDY"
    int version = 0;                                  // of the Bullet that wrote the data
    bool double_precision = false;                    // the header's
    RecordMembers members;
    // The records copied to their alignment, where the blocks lead.
    std::unique_ptr<unsigned char[]> aligned_copies;
};

// The lists of records Bullet's loader made of `file`, whose blocks are `records.blocks`.
void list_loaded_records(const bParse::btBulletFile& file, FileRecords& records);

}  // namespace morvex

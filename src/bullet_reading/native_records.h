// Data in this build's own layout (LoaderPlan::native_layout) read straight
// from its chunks, as Bullet's loader would copy them: each block is the body
// of its chunk, in place where it lies aligned for its records, else copied
// to its alignment into one allocation for all; records keep the old
// pointers the data holds, and the blocks are found by them.
#pragma once

#include <cstddef>

#include "bullet_check/bullet_data_check.h"
#include "bullet_reading/file_records.h"

namespace morvex {

// `data` holds the bytes the check planned for reading their chunks
// (LoaderPlan::reads_chunks), and must outlive `records`, which take the
// plan's index of blocks.
void read_native_records(const unsigned char* data, LoaderPlan& plan, FileRecords& records);

}  // namespace morvex

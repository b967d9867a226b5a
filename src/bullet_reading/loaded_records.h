// Bullet data of any layout read through Bullet's file loader: the loader
// parses a private copy of the data, converting each record into this
// build's layout, and the records are its blocks.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "bullet_check/bullet_data_check.h"
#include "bullet_reading/file_records.h"

namespace bParse {
class btBulletFile;
}

namespace morvex {

// What Bullet's loader made of the data, which the records lead into.
struct LoadedFile {
    LoadedFile();
    ~LoadedFile();
    std::unique_ptr<char[]> buffer;
    std::unique_ptr<bParse::btBulletFile> file;
};

// `data` holds the `length` bytes the check planned. False, with why in
// `refusal`, when the loader fails on data that passed the check. Memory
// exhaustion throws std::bad_alloc.
bool load_records(const unsigned char* data, std::size_t length, const LoaderPlan& plan, LoadedFile& loaded,
                  FileRecords& records, std::string& refusal);

}  // namespace morvex

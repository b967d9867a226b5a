#include "bullet_reading/loaded_records.h"

#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

#include <BulletFileLoader/btBulletFile.h>

#include "bullet_reading/record_members.h"

namespace morvex {
namespace {

// Bullet's loader counts the records it converts in a global int without
// synchronisation (bFile.cpp's numallocs, in readStruct). Data in this
// build's own layout converts nothing and is parsed by many threads at once;
// other data is parsed as Bullet parses any file, one thread at a time.
std::mutex converting_loader;

// Held for the whole parse.
std::unique_lock<std::mutex> loader_turn(bool native_layout) {
    if (native_layout) return std::unique_lock<std::mutex>(converting_loader, std::defer_lock);
    return std::unique_lock<std::mutex>(converting_loader);
}

// Loads the buffer, which the loader writes into and refers to for its whole
// life. The loader throws on some corrupt files, and std::bad_alloc when
// memory runs out, which is no fault of the data and goes on up. Native data
// is parsed with the loader's own DNA, which spares its search of every byte
// for the file's. The loader allocates each block before it lists it for
// release, and a list that cannot grow then loses the block: the list gets
// room first for a block per chunk and as many pointer arrays.
bool parse_bullet(std::size_t length, const LoaderPlan& plan, LoadedFile& loaded) {
    const auto turn = loader_turn(plan.native_layout);
    try {
        loaded.file.reset(new bParse::btBulletFile(loaded.buffer.get(), static_cast<int>(length)));
        loaded.file->m_dataBlocks.reserve(static_cast<int>(2 * plan.chunks.size()));
        if (plan.native_layout) loaded.file->setFileDNAisMemoryDNA();
        loaded.file->parse(0);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
    return loaded.file->ok();
}

}  // namespace

LoadedFile::LoadedFile() = default;
LoadedFile::~LoadedFile() = default;

// The loader keeps chunks it does not know in that copy, names among them:
// the zero byte behind the data ends a text that runs to its end. The copy
// starts aligned, as the check's alignment of offsets assumes.
bool load_records(const unsigned char* data, std::size_t length, const LoaderPlan& plan, LoadedFile& loaded,
                  FileRecords& records, std::string& refusal) {
    loaded.buffer.reset(new char[length + 1]);
    std::memcpy(loaded.buffer.get(), data, length);
    loaded.buffer[length] = '\0';
    if (!parse_bullet(length, plan, loaded)) {
        refusal = "Bullet's loader failed to parse it";
        return false;
    }
    if (!collect_loader_blocks(*loaded.file, loaded.buffer.get(), plan.chunks, records.blocks)) {
        refusal = "Bullet's loader made other blocks of its chunks than the check planned";
        return false;
    }
    list_loaded_records(*loaded.file, records);
    records.members = record_members(*loaded.file);
    return true;
}

}  // namespace morvex

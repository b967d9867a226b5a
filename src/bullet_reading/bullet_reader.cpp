#include "bullet_reading/bullet_reader.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include <BulletFileLoader/btBulletFile.h>

#include "allocation/bullet_allocations.h"
#include "bullet_check/bullet_data_check.h"
#include "bullet_check/record_length_repair.h"
#include "bullet_reading/file_records.h"
#include "bullet_reading/native_records.h"
#include "bullet_reading/record_members.h"
#include "bullet_reading/scene_decoding.h"
#include "bullet_reading/world_up_axis.h"
#include "scene/axis_footer.h"
#include "scene/failure.h"

namespace morvex {
namespace {

// The loader takes the data's length as an int.
constexpr std::size_t MAX_BULLET_DATA = std::size_t(1) << 31;
const char* const UNPARSABLE = "Can't parse input as bullet data";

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

// What Bullet's loader made of the data, which the records lead into.
struct LoadedFile {
    std::unique_ptr<char[]> buffer;
    std::unique_ptr<bParse::btBulletFile> file;
};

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

// The records as Bullet's loader reads them from a private copy of the data.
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

// The one place the way of reading is chosen.
bool reads_chunks(const LoaderPlan& plan, ReadingPath path) {
    return plan.native_layout && path != ReadingPath::loader;
}

}  // namespace

bool read_bullet(const unsigned char* data, std::size_t length, Scene& scene, std::string& error) {
    ReadingReport report;
    return read_bullet(data, length, ReadingOptions(), scene, report, error);
}

bool read_bullet(const unsigned char* data, std::size_t length, const ReadingOptions& options, Scene& scene,
                 ReadingReport& report, std::string& error) {
    BulletAllocations allocations;
    CoordinateSystem coordinate_system = NO_FOOTER_COORDINATE_SYSTEM;
    const bool footer = has_axis_footer(data, length);
    if (footer) {
        if (!read_axis_footer(data + length - FOOTER_SIZE, coordinate_system, error)) return false;
        length -= FOOTER_SIZE;
    }
    if (length >= MAX_BULLET_DATA) return fail(error, "Bullet data of 2147483648 bytes or more is not supported");
    std::vector<unsigned char> repaired;
    if (repair_record_lengths(data, length, repaired)) {
        data = repaired.data();
        length = repaired.size();
    }
    LoaderPlan plan;
    if (!check_bullet_data(data, length, plan)) {
        report.refusal = std::move(plan.refusal);
        return fail(error, UNPARSABLE);
    }
    FileRecords records;
    LoadedFile loaded;
    if (reads_chunks(plan, options.reading_path)) {
        read_native_records(data, plan, records);
    } else if (options.reading_path == ReadingPath::native) {
        report.refusal = "the data is not in this build's own layout";
        return fail(error, UNPARSABLE);
    } else if (!load_records(data, length, plan, loaded, records, report.refusal)) {
        return fail(error, UNPARSABLE);
    }
    if (!footer) coordinate_system = coordinate_system_without_footer(records);
    if (!decode_scene(records, coordinate_system, options, scene, report, error)) return false;
    find_non_finite(scene, Precision::as_held, REPORTED_NAMES, report.non_finite);
    return true;
}

}  // namespace morvex

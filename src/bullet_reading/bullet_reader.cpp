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
#include "bullet_reading/loader_blocks.h"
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

// Loads the buffer, which the loader writes into and refers to for its whole
// life. The loader throws on some corrupt files, and std::bad_alloc when
// memory runs out, which is no fault of the data and goes on up. Native data
// is parsed with the loader's own DNA, which spares its search of every byte
// for the file's. The loader allocates each block before it lists it for
// release, and a list that cannot grow then loses the block: the list gets
// room first for a block per chunk and as many pointer arrays.
bool parse_bullet(char* buffer, std::size_t length, const LoaderPlan& plan,
                  std::unique_ptr<bParse::btBulletFile>& file) {
    const auto turn = loader_turn(plan.native_layout);
    try {
        file.reset(new bParse::btBulletFile(buffer, static_cast<int>(length)));
        file->m_dataBlocks.reserve(static_cast<int>(2 * plan.chunks.size()));
        if (plan.native_layout) file->setFileDNAisMemoryDNA();
        file->parse(0);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
    return file->ok();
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
    // The loader keeps chunks it does not know in this buffer, names among
    // them: the zero byte behind the data ends a text that runs to its end.
    // The buffer starts aligned, as the check's alignment of offsets assumes.
    // Only that byte is set: the data is copied over the rest.
    const std::unique_ptr<char[]> buffer(new char[length + 1]);
    std::memcpy(buffer.get(), data, length);
    buffer[length] = '\0';
    LoaderPlan plan;
    if (!check_bullet_data(reinterpret_cast<const unsigned char*>(buffer.get()), length, plan)) {
        report.refusal = std::move(plan.refusal);
        return fail(error, UNPARSABLE);
    }
    std::unique_ptr<bParse::btBulletFile> file;
    if (!parse_bullet(buffer.get(), length, plan, file)) {
        report.refusal = "Bullet's loader failed to parse it";
        return fail(error, UNPARSABLE);
    }
    LoaderBlocks blocks;
    if (!collect_loader_blocks(*file, buffer.get(), std::move(plan.chunks), blocks)) {
        report.refusal = "Bullet's loader made other blocks of its chunks than the check planned";
        return fail(error, UNPARSABLE);
    }
    if (!footer) coordinate_system = coordinate_system_without_footer(*file, blocks);
    if (!decode_scene(*file, blocks, record_members(*file), coordinate_system, options, scene, report, error))
        return false;
    find_non_finite(scene, Precision::as_held, REPORTED_NAMES, report.non_finite);
    return true;
}

}  // namespace morvex

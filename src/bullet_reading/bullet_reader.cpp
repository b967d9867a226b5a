#include "bullet_reading/bullet_reader.h"

#include <utility>
#include <vector>

#include "allocation/bullet_allocations.h"
#include "bullet_check/bullet_data_check.h"
#include "bullet_check/record_length_repair.h"
#include "bullet_reading/file_records.h"
#include "bullet_reading/loaded_records.h"
#include "bullet_reading/native_records.h"
#include "bullet_reading/scene_decoding.h"
#include "bullet_reading/world_up_axis.h"
#include "scene/axis_footer.h"
#include "scene/failure.h"

namespace morvex {
namespace {

// The loader takes the data's length as an int.
constexpr std::size_t MAX_BULLET_DATA = std::size_t(1) << 31;
const char* const UNPARSABLE = "Can't parse input as bullet data";

// The one place the way of reading is chosen: data in this build's own
// layout is read from its chunks unless the loader is asked for, which the
// check then plans for (LoaderPlan::reads_chunks).
OwnLayoutReader own_layout_reader(ReadingPath path) {
    return path == ReadingPath::loader ? OwnLayoutReader::loader : OwnLayoutReader::chunks;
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
    if (!check_bullet_data(data, length, plan, own_layout_reader(options.reading_path))) {
        report.refusal = std::move(plan.refusal);
        return fail(error, UNPARSABLE);
    }
    FileRecords records;
    LoadedFile loaded;
    if (plan.reads_chunks) {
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

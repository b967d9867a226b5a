// The phases of reading Bullet data, each timed, by either way of reading:
// loaded through Bullet's loader or read straight from the chunks. Loaded by
// read_phases.py through ctypes, beside bullet_floors' parse of the same bytes.
#include <chrono>
#include <string>
#include <vector>

#include "allocation/bullet_allocations.h"
#include "bullet_check/bullet_data_check.h"
#include "bullet_reading/file_records.h"
#include "bullet_reading/loaded_records.h"
#include "bullet_reading/native_records.h"
#include "bullet_reading/scene_decoding.h"
#include "json_text/scene_text_writing.h"
#include "scene/axis_footer.h"
#include "scene/scene.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point& start) {
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start).count();
    start = now;
    return seconds;
}

}  // namespace

extern "C" {

// Reads `size` bytes of Bullet data without the axis trailer, through the
// loader (`chunks` 0) or from the chunks (1), and fills `seconds` with the
// check, the records (the loader's copy, parse and blocks, or the blocks of
// the chunks), the decoding into a Scene and its JSON text, one line. Returns
// the number of bodies, or -1 when the data is not read that way.
long long phases_read(const char* bytes, long long size, int chunks, double* seconds) {
    morvex::BulletAllocations allocations;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    const auto length = static_cast<std::size_t>(size);
    Clock::time_point start = Clock::now();
    morvex::LoaderPlan plan;
    const auto reader = chunks ? morvex::OwnLayoutReader::chunks : morvex::OwnLayoutReader::loader;
    if (!morvex::check_bullet_data(data, length, plan, reader) || (chunks && !plan.reads_chunks)) return -1;
    seconds[0] = seconds_since(start);
    morvex::FileRecords records;
    morvex::LoadedFile loaded;
    std::string error;
    if (chunks)
        morvex::read_native_records(data, plan, records);
    else if (!morvex::load_records(data, length, plan, loaded, records, error))
        return -1;
    seconds[1] = seconds_since(start);
    morvex::Scene scene;
    morvex::ReadingReport report;
    if (!morvex::decode_scene(records, morvex::NO_FOOTER_COORDINATE_SYSTEM, morvex::ReadingOptions(), scene, report,
                              error))
        return -1;
    seconds[2] = seconds_since(start);
    morvex::TextBlocks text;
    std::string undecodable_name;
    if (!morvex::write_json_text(scene, 0, text, undecodable_name)) return -1;
    seconds[3] = seconds_since(start);
    return static_cast<long long>(scene.bodies.size());
}

}  // extern "C"

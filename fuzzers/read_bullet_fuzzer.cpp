// libFuzzer target: arbitrary bytes through the Python-free reading core, the
// path convert_to_json takes from the caller's bytes to a Scene, then as
// physics-02 reads them, the package's default: straight from the chunks for
// data in this build's own layout, as most seeds are, else through Bullet's
// loader (fuzzers/paths_sweep.py compares the two). Built with
// Bullet's file loader compiled in under the same sanitizers (make fuzz); run
// with files as arguments it replays them (make fuzz-replay). Any exception
// escaping read_bullet stops the run: under the sanitizers an allocation too
// large for the input is reported before std::bad_alloc could be thrown.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bullet_reading/bullet_reader.h"
#include "scene/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    morvex::Scene scene;
    std::string error;
    morvex::read_bullet(data, size, scene, error);
    morvex::ReadingOptions options;
    options.schema = morvex::DocumentSchema::physics_02;
    morvex::Scene world;
    morvex::ReadingReport report;
    morvex::read_bullet(data, size, options, world, report, error);
    return 0;
}

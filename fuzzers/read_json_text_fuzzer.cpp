// libFuzzer target: arbitrary bytes through the core's JSON text reader, the
// path convert_text_to_bullet takes from the caller's text to a Scene, and
// every scene it reads through the text writer and back: the text written
// must read again into a scene that writes the same text, or the run stops.
// A text with NaN or an infinity is one the reader leaves to json.loads.
// simdjson's parser is the installed library and not instrumented; the
// reading and writing on top of it are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "json_text/scene_text_reading.h"
#include "json_text/scene_text_writing.h"
#include "scene/scene.h"

namespace {

bool written(const morvex::Scene& scene, int indent, std::string& text) {
    morvex::TextBlocks blocks;
    std::string undecodable_name;
    if (!morvex::write_json_text(scene, indent, blocks, undecodable_name)) return false;
    text = morvex::joined_text(blocks);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    morvex::Scene scene;
    morvex::TextReadingFault fault;
    morvex::TextWarnings warnings;
    if (morvex::read_json_text(reinterpret_cast<const char*>(data), size, scene, fault, &warnings) !=
        morvex::TextReading::read)
        return 0;
    const int indent = size % 3;
    std::string text;
    // Names the reader takes are UTF-8 already.
    if (!written(scene, indent, text)) std::abort();
    morvex::Scene again;
    // The writer writes only keys the schemas know.
    morvex::TextWarnings warnings_again;
    const morvex::TextReading reading = morvex::read_json_text(text.data(), text.size(), again, fault, &warnings_again);
    if (!warnings_again.unknown_keys.empty()) std::abort();
    const bool non_finite = text.find("NaN") != std::string::npos || text.find("Infinity") != std::string::npos;
    if (reading == morvex::TextReading::refused && non_finite) return 0;
    if (reading != morvex::TextReading::read) std::abort();
    std::string text_again;
    if (!written(again, indent, text_again) || text_again != text) std::abort();
    return 0;
}

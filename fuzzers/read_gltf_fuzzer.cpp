// libFuzzer target: arbitrary bytes through the core's glTF reader (GLB or
// glTF JSON text, no buffer files given), the path convert_from_gltf takes,
// and every scene it reads through the glTF writer and back: the scene read
// again must be the same document (compared as the JSON text of both), or the
// run stops. A scene the writer refuses stops it too: what the reader gives,
// the writer takes. The input's length picks the container written and
// whether unsupported parts are skipped, so both ways of each are fuzzed.
// simdjson and Bullet's hull computer are the installed libraries and not
// instrumented; the reading and writing on top of them are.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gltf/gltf_reader.h"
#include "gltf/gltf_writer.h"
#include "json_text/scene_text_writing.h"
#include "scene/scene.h"

namespace {

bool read(const unsigned char* data, std::size_t size, bool skip_unsupported, morvex::Scene& scene) {
    morvex::ReadingOptions options;
    options.skip_unsupported = skip_unsupported;
    morvex::ReadingReport report;
    std::string error;
    return morvex::read_gltf(data, size, {}, options, scene, report, error);
}

std::vector<char> written(const morvex::Scene& scene, bool binary) {
    morvex::GltfParts parts;
    std::vector<char> glb;
    std::string error;
    if (!morvex::write_gltf(scene, parts, error) || (binary && !morvex::make_glb(parts, glb, error))) {
        std::fprintf(stderr, "the writer refuses what the reader gave: %s\n", error.c_str());
        std::abort();
    }
    return binary ? glb : morvex::make_gltf_text(parts);
}

// glTF's strings are UTF-8, and so every name the reader gives.
std::string document_text(const morvex::Scene& scene) {
    morvex::TextBlocks blocks;
    std::string undecodable_name;
    if (!morvex::write_json_text(scene, 0, blocks, undecodable_name)) std::abort();
    return morvex::joined_text(blocks);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool skip_unsupported = size % 2 == 1;
    const bool binary = size % 4 < 2;
    morvex::Scene scene;
    if (!read(data, size, skip_unsupported, scene)) return 0;
    const std::vector<char> gltf = written(scene, binary);
    morvex::Scene again;
    if (!read(reinterpret_cast<const unsigned char*>(gltf.data()), gltf.size(), false, again)) std::abort();
    const std::string first = document_text(scene);
    const std::string second = document_text(again);
    if (second != first) {
        std::fprintf(stderr, "read:\n%s\nread again:\n%s\n", first.c_str(), second.c_str());
        std::abort();
    }
    return 0;
}

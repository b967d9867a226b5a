// The JSON text writer alone: a .bullet file read once into a Scene, then
// its text written again and again.
//
//     text_writing_speed FILE.bullet physics-01|physics-02 INDENT RUNS [OUT]
//
// Prints the best and median milliseconds of the runs and the text's size;
// with OUT, writes the text there (to compare the writer's output between
// builds).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bullet_reading/bullet_reader.h"
#include "json_text/scene_text_writing.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "text_writing_speed: %s\n", message.c_str());
    std::exit(1);
}

morvex::Scene read_scene(const char* path, morvex::DocumentSchema schema) {
    std::ifstream source(path, std::ios::binary);
    if (!source) fail(std::string("cannot open ") + path);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    morvex::ReadingOptions options;
    options.schema = schema;
    options.constraint_class_in_messages = true;
    morvex::Scene scene;
    morvex::ReadingReport report;
    std::string error;
    if (!morvex::read_bullet(data.data(), data.size(), options, scene, report, error)) fail(error);
    return scene;
}

// Seconds of one writing into `blocks`.
double writing_seconds(const morvex::Scene& scene, int indent, morvex::TextBlocks& blocks) {
    const Clock::time_point start = Clock::now();
    std::string undecodable_name;
    if (!morvex::write_json_text(scene, indent, blocks, undecodable_name))
        fail("a name is not UTF-8: " + undecodable_name);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: text_writing_speed FILE.bullet physics-01|physics-02 INDENT RUNS [OUT]\n");
        return 2;
    }
    const bool physics_02 = std::strcmp(argv[2], "physics-02") == 0;
    if (!physics_02 && std::strcmp(argv[2], "physics-01") != 0) fail(std::string("unknown schema ") + argv[2]);
    const morvex::Scene scene =
        read_scene(argv[1], physics_02 ? morvex::DocumentSchema::physics_02 : morvex::DocumentSchema::physics_01);
    const int indent = std::atoi(argv[3]);
    const int runs = std::max(1, std::atoi(argv[4]));
    std::vector<double> seconds;
    morvex::TextBlocks blocks;
    for (int run = 0; run < runs; ++run) {
        blocks = morvex::TextBlocks();
        seconds.push_back(writing_seconds(scene, indent, blocks));
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%s, %s, indent %d: best %.1f ms, median %.1f ms of %d runs, %.1f MB of text\n", argv[1], argv[2],
                indent, 1000 * seconds.front(), 1000 * seconds[seconds.size() / 2], runs, morvex::text_length(blocks) / 1e6);
    if (argc == 6) {
        const std::string text = morvex::joined_text(blocks);
        std::ofstream out(argv[5], std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) fail(std::string("cannot write ") + argv[5]);
    }
    return 0;
}

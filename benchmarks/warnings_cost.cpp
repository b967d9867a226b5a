// What the warnings of a JSON text cost its conversion to .bullet: the walk
// of keys no schema knows and the scan for doubtful values, against the same
// conversion without them, in alternated runs.
//
//     warnings_cost FILE.json RUNS
//
// Prints the median milliseconds of each and the warnings' share; the last
// line holds the two medians alone, for warnings_cost.py.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bullet_writing/bullet_writer.h"
#include "json_text/scene_text_reading.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds of one conversion of the text, with the warnings or without.
double conversion_seconds(const std::string& text, bool with_warnings) {
    const Clock::time_point start = Clock::now();
    morvex::Scene scene;
    morvex::TextReadingFault fault;
    morvex::TextWarnings warnings;
    if (morvex::read_json_text(text.data(), text.size(), scene, fault, with_warnings ? &warnings : nullptr) !=
        morvex::TextReading::read) {
        std::fprintf(stderr, "warnings_cost: the text does not convert: %s\n", fault.text.c_str());
        std::exit(1);
    }
    std::vector<char> bytes;
    std::string error;
    if (!morvex::write_bullet(scene, bytes, error)) {
        std::fprintf(stderr, "warnings_cost: %s\n", error.c_str());
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: warnings_cost FILE.json RUNS\n");
        return 2;
    }
    std::ifstream source(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    const int runs = std::atoi(argv[2]);
    std::vector<double> without, with;
    for (int run = 0; run < runs; ++run) {
        without.push_back(conversion_seconds(text, false));
        with.push_back(conversion_seconds(text, true));
    }
    const double plain = median(without), warned = median(with);
    std::printf("text -> .bullet, median of %d alternated runs: %.1f ms without the warnings, %.1f ms with them "
                "(%+.1f%%)\n",
                runs, 1000 * plain, 1000 * warned, 100 * (warned / plain - 1));
    std::printf("%.3f %.3f\n", 1000 * plain, 1000 * warned);
    return 0;
}

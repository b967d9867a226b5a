/*
 * Counts the elements a reading left out, per kind.
 */
#include "scene/reading_report.h"

namespace morvex {

void count_left_out(ReadingReport& report, const char* kind, std::size_t count) {
    // operator[] would create an entry even for a count of zero.
    if (count) report.left_out[kind].count += count;
}

void add_left_out(ReadingReport& report, const char* kind, const std::string& name) {
    LeftOut& left_out = report.left_out[kind];
    ++left_out.count;
    if (left_out.names.size() < REPORTED_NAMES) left_out.names.push_back(name);
}

}  // namespace morvex

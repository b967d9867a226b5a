// printf-style formatting into a string of whatever length the text needs:
// messages carry names and texts from the input, which are never cut.
#pragma once

#include <string>

namespace morvex {

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace morvex

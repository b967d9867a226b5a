// What a reading left out, as the dict the module returns beside the
// document: {kind: {"count": int, "names": [str, ...]}}; the numbers that are
// NaN or infinite, which it kept, are the kind "numbers that are not finite",
// named by their paths.
#pragma once

#include "scene/reading_report.h"
#include "document/py_ref.h"

namespace morvex {

// Null with the Python error set on failure.
PyRef make_report(const ReadingReport& report);

}  // namespace morvex

// What a reading left out, as the dict the module returns beside the
// document: {kind: {"count": int, "names": [str, ...]}}.
#pragma once

#include "scene/reading_report.h"
#include "document/py_ref.h"

namespace morvex {

// Null with the Python error set on failure.
PyRef make_report(const ReadingReport& report);

}  // namespace morvex

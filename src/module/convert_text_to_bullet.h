#pragma once

#include "document/py_ref.h"

namespace morvex {

// JSON text (a str, or bytes of UTF-8) -> (.bullet bytes, body count,
// unknown keys as (path, key, the keys known there), lines of doubtful
// values), the interpreter lock released throughout. None for a text the core's parser
// does not take (see read_json_text), which the caller reads as `load` does.
PyObject* convert_text_to_bullet(PyObject* text);

}  // namespace morvex

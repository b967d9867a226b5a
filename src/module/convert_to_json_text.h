#pragma once

#include "document/py_ref.h"
#include "scene/scene.h"

namespace morvex {

// .bullet bytes -> (the package's JSON text of their document as ASCII bytes,
// ready for a file without another copy, body count, the report of what it
// leaves out), the interpreter lock released while reading and writing;
// indent is None or an int (0 and None: one line). No document is built.
// With skip_unsupported and in the schema, as convert_to_json_with_report.
PyObject* convert_to_json_text(PyObject* data, PyObject* indent, bool skip_unsupported, DocumentSchema schema);

}  // namespace morvex

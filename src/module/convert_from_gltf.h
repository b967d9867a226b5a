#pragma once

#include "document/py_ref.h"

namespace morvex {

// (document, report) of GLB bytes or glTF JSON bytes; `buffers` None or a
// list with, per buffers[] item, the bytes of a buffer whose uri is a file
// (None for the others). A file without physics raises ValueError unless
// allow_empty, which reads it as an empty scene.
PyObject* convert_from_gltf(PyObject* data, PyObject* buffers, bool skip_unsupported, bool allow_empty);

}  // namespace morvex

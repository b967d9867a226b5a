#pragma once

#include "document/py_ref.h"

namespace morvex {

// (document, report) of GLB bytes or glTF JSON bytes; `buffers` None or a
// list with, per buffers[] item, the bytes of a buffer whose uri is a file
// (None for the others). `max_document_size`, None or an int, is the most
// bytes the document may take; None for 64 times the bytes of the data and
// the buffers and 64 MB. A file without physics raises ValueError unless
// allow_empty, which reads it as an empty scene.
PyObject* convert_from_gltf(PyObject* data, PyObject* buffers, bool skip_unsupported, PyObject* max_document_size,
                            bool allow_empty);

}  // namespace morvex

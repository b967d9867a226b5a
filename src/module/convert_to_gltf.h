#pragma once

#include "document/py_ref.h"

namespace morvex {

// The glTF of a document (dict) or of Bullet data (bytes): GLB when
// `binary`, else the JSON text with its buffer as a data: URI.
PyObject* convert_to_gltf(PyObject* source, bool binary);
// (the same bytes, [a line per constraint of what its joint cannot say]).
PyObject* convert_to_gltf_with_warnings(PyObject* source, bool binary);

}  // namespace morvex

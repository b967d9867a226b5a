#pragma once

#include "document/py_ref.h"

namespace morvex {

// The glTF of a document (dict) or of Bullet data (bytes): GLB when
// `binary`, else the JSON text with its buffer as a data: URI.
PyObject* convert_to_gltf(PyObject* source, bool binary);

}  // namespace morvex

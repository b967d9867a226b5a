#pragma once

#include "document/py_ref.h"
#include "scene/scene.h"

namespace morvex {

// The glTF of a document (dict) or of Bullet data (bytes, read in `schema`):
// GLB when `binary`, else the JSON text with its buffer as a data: URI.
// What the glTF holds less exactly than the scene is warned of (UserWarning),
// a line each, or with `warnings` (a list, else null) appended to it: a pool
// of threads keeps each file's lines apart so, which Python's warnings cannot.
PyObject* convert_to_gltf(PyObject* source, bool binary, DocumentSchema schema, PyObject* warnings);

}  // namespace morvex

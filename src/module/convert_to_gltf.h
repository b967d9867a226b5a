#pragma once

#include "document/py_ref.h"
#include "scene/scene.h"

namespace morvex {

// The glTF of a document (dict) or of Bullet data (bytes, read in `schema`):
// GLB when `binary`, else the JSON text with its buffer as a data: URI.
// What the glTF holds less exactly than the scene is warned of (UserWarning).
PyObject* convert_to_gltf(PyObject* source, bool binary, DocumentSchema schema);

}  // namespace morvex

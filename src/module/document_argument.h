#pragma once

#include "document/py_ref.h"
#include "scene/scene.h"

namespace morvex {

// Reads a scene document argument into the Scene. On failure returns false
// with the Python exception set.
bool read_document_argument(PyObject* document, Scene& scene);

}  // namespace morvex

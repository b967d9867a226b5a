// Scene -> the Python document.
#pragma once

#include "document/py_ref.h"
#include "scene/document_key_names.h"
#include "scene/scene.h"

namespace morvex {

// Adds "coordinate_system" (unless default), for physics-02 "world" (unless
// all default), "bodies" and "constraints" to an empty dict. On failure returns false with a Python exception set; the dict
// may then hold a partial document, which the caller discards.
bool write_document(const Scene& scene, PyObject* document);

}  // namespace morvex

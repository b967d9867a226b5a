#pragma once

#include "document/py_ref.h"
#include "scene/scene.h"

namespace morvex {

// The document of the Scene with its "$schema", or null with the Python error set.
PyRef document_of(const Scene& scene);

}  // namespace morvex

#pragma once

#include "scene/reading_report.h"
#include "document/py_ref.h"
#include "scene/scene.h"

namespace morvex {

// Reads the .bullet bytes of a module argument into the Scene, the
// interpreter lock released while Bullet's loader and the decoding run. On
// failure returns false with the Python exception set.
bool read_bullet_argument(PyObject* data, Scene& scene);

// The same, with what the Scene leaves out counted in `report`.
bool read_bullet_argument(PyObject* data, const ReadingOptions& options, Scene& scene, ReadingReport& report);

}  // namespace morvex

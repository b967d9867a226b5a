#pragma once

#include "module/py_ref.h"

namespace morvex {

PyObject* convert_to_json(PyObject* argument);

}  // namespace morvex

#pragma once

#include "document/py_ref.h"

namespace morvex {

PyObject* convert_to_json(PyObject* argument);

}  // namespace morvex

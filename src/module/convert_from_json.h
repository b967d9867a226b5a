/*
 * Declares the conversion of a scene document into Bullet bytes.
 */
#pragma once

#include "document/py_ref.h"

namespace morvex {

PyObject* convert_from_json(PyObject* argument);

}  // namespace morvex

#pragma once

#include "document/py_ref.h"
#include "scene/scene.h"

namespace morvex {

PyObject* convert_to_json(PyObject* argument);

// (document, report): the document, and what it leaves out of the data by
// kind; with `skip_unsupported`, bodies and constraints it has no form for
// are left out instead of failing the call. `schema` is the document's.
PyObject* convert_to_json_with_report(PyObject* argument, bool skip_unsupported,
                                      DocumentSchema schema = DocumentSchema::physics_01);

}  // namespace morvex

#pragma once

#include "document/py_ref.h"

namespace morvex {

PyObject* convert_to_json(PyObject* argument);

// (document, report): the document, and what it leaves out of the data by
// kind; with `skip_unsupported`, bodies and constraints it has no form for
// are left out instead of failing the call.
PyObject* convert_to_json_with_report(PyObject* argument, bool skip_unsupported);

}  // namespace morvex

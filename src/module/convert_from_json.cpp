#include "module/convert_from_json.h"

namespace morvex {

PyObject* convert_from_json(PyObject*) {
    PyErr_SetString(PyExc_NotImplementedError, "convert_from_json is not implemented yet");
    return nullptr;
}

}  // namespace morvex

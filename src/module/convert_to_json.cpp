#include "module/convert_to_json.h"

namespace morvex {

PyObject* convert_to_json(PyObject*) {
    PyErr_SetString(PyExc_NotImplementedError, "convert_to_json is not implemented yet");
    return nullptr;
}

}  // namespace morvex

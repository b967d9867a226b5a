#include "module/raise_error.h"

namespace morvex {

void raise_error(PyObject* type, const std::string& message) {
    PyRef text(PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
    if (text) PyErr_SetObject(type, text.get());
}

}  // namespace morvex

/*
 * Turns messages, fault types and C++ exceptions into Python exceptions; the caller must hold the
 * interpreter lock.
 */
#include "module/raise_error.h"

#include <new>
#include <stdexcept>

namespace morvex {

void raise_error(PyObject* type, const std::string& message) {
    PyRef text(PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
    if (text) PyErr_SetObject(type, text.get());
}

PyObject* exception_type(FaultType type) {
    return type == FaultType::type_error ? PyExc_TypeError : PyExc_ValueError;
}

PyObject* raise_caught_exception() {
    try {
        // Rethrows the exception being handled to sort it by type. bad_alloc comes first because
        // it derives from std::exception.
        throw;
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    } catch (const std::exception& exception) {
        PyErr_SetString(PyExc_SystemError, exception.what());
        return nullptr;
    }
}

}  // namespace morvex

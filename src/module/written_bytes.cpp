/*
 * Ends a conversion with the lock held: copies the finished bytes into a Python object, or raises
 * the error.
 */
#include "module/written_bytes.h"

#include "module/raise_error.h"

namespace morvex {

PyObject* written_bytes(bool written, const std::vector<char>& bytes, const std::string& error) {
    if (!written) {
        raise_error(PyExc_ValueError, error);
        return nullptr;
    }
    return PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
}

}  // namespace morvex

#include "module/bullet_argument.h"

#include <string>

#include "bullet_reading/bullet_reader.h"
#include "module/interpreter_unlock.h"
#include "module/raise_error.h"

namespace morvex {

bool read_bullet_argument(PyObject* data, Scene& scene) {
    ReadingReport report;
    return read_bullet_argument(data, ReadingOptions(), scene, report);
}

bool read_bullet_argument(PyObject* data, const ReadingOptions& options, Scene& scene, ReadingReport& report) {
    if (!PyBytes_Check(data)) {
        PyErr_Format(PyExc_TypeError, "Binary array (bytes) is expected, got %s", Py_TYPE(data)->tp_name);
        return false;
    }
    char* contents = nullptr;
    Py_ssize_t length = 0;
    if (PyBytes_AsStringAndSize(data, &contents, &length) < 0) return false;
    std::string error;
    bool read = false;
    {
        // The bytes object cannot change and the caller keeps it alive:
        // the copy, Bullet's loader and the decoding run while the
        // interpreter runs other threads.
        InterpreterUnlock unlock;
        read = read_bullet(reinterpret_cast<const unsigned char*>(contents), static_cast<std::size_t>(length), options,
                           scene, report, error);
    }
    if (!read) raise_error(PyExc_ValueError, error);
    return read;
}

}  // namespace morvex

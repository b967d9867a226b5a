#include "module/bullet_argument.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "bullet_reading/bullet_reader.h"
#include "module/interpreter_unlock.h"
#include "module/raise_error.h"

namespace morvex {
namespace {

// Gives the exception being raised the check's reason as its attribute
// `reason`, for the package to show; the message stays the same.
void attach_reason(const std::string& reason) {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    PyRef text(PyUnicode_DecodeUTF8(reason.data(), static_cast<Py_ssize_t>(reason.size()), "replace"));
    if (!text || PyObject_SetAttrString(value, "reason", text.get()) < 0) PyErr_Clear();
    PyErr_Restore(type, value, traceback);
}

// Tests read the same data both ways: MORVEX_BULLET_READING set to "loader"
// or "native" forces that way of reading (ReadingPath) on every conversion.
ReadingPath forced_reading_path(ReadingPath path) {
    const char* forced = std::getenv("MORVEX_BULLET_READING");
    if (!forced) return path;
    if (std::strcmp(forced, "loader") == 0) return ReadingPath::loader;
    if (std::strcmp(forced, "native") == 0) return ReadingPath::native;
    return path;
}

}  // namespace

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
    ReadingOptions reading = options;
    reading.reading_path = forced_reading_path(options.reading_path);
    std::string error;
    bool read = false;
    {
        // The bytes object cannot change and the caller keeps it alive:
        // the copy, Bullet's loader and the decoding run while the
        // interpreter runs other threads.
        InterpreterUnlock unlock;
        read = read_bullet(reinterpret_cast<const unsigned char*>(contents), static_cast<std::size_t>(length), reading,
                           scene, report, error);
    }
    if (read) return true;
    raise_error(PyExc_ValueError, error);
    if (!report.refusal.empty()) attach_reason(report.refusal);
    return false;
}

}  // namespace morvex

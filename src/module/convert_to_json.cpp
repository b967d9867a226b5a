#include "module/convert_to_json.h"

#include <string>

#include "bullet_reading/bullet_reader.h"
#include "document/document_writer.h"
#include "module/interpreter_unlock.h"
#include "module/raise_error.h"
#include "module/report_writing.h"

namespace morvex {

namespace {

// The document of the data, or null with the Python error set.
PyRef read_document(PyObject* data, const ReadingOptions& options, ReadingReport& report) {
    if (!PyBytes_Check(data)) {
        PyErr_Format(PyExc_TypeError, "Binary array (bytes) is expected, got %s", Py_TYPE(data)->tp_name);
        return PyRef();
    }
    char* contents = nullptr;
    Py_ssize_t length = 0;
    if (PyBytes_AsStringAndSize(data, &contents, &length) < 0) return PyRef();
    Scene scene;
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
    if (!read) {
        raise_error(PyExc_ValueError, error);
        return PyRef();
    }
    PyRef document(PyDict_New());
    if (!document || !write_document(scene, document.get())) return PyRef();
    PyRef schema(PyUnicode_FromString(SCHEMA_URL));
    if (!schema || PyDict_SetItemString(document.get(), "$schema", schema.get()) < 0) return PyRef();
    return document;
}

}  // namespace

PyObject* convert_to_json(PyObject* data) {
    try {
        ReadingReport report;
        return read_document(data, ReadingOptions(), report).release();
    } catch (const std::exception&) {
        return raise_caught_exception();
    }
}

PyObject* convert_to_json_with_report(PyObject* data, bool skip_unsupported) {
    try {
        ReadingOptions options;
        options.skip_unsupported = skip_unsupported;
        ReadingReport report;
        PyRef document = read_document(data, options, report);
        if (!document) return nullptr;
        PyRef report_dict = make_report(report);
        if (!report_dict) return nullptr;
        return PyTuple_Pack(2, document.get(), report_dict.get());
    } catch (const std::exception&) {
        return raise_caught_exception();
    }
}

}  // namespace morvex

#include "module/convert_to_json.h"

#include <string>

#include "allocation/exception_state.h"
#include "bullet_reading/bullet_reader.h"
#include "document/document_writer.h"
#include "module/interpreter_unlock.h"
#include "module/raise_error.h"

namespace morvex {

PyObject* convert_to_json(PyObject* data) {
    if (!PyBytes_Check(data)) {
        PyErr_Format(PyExc_TypeError, "Binary array (bytes) is expected, got %s", Py_TYPE(data)->tp_name);
        return nullptr;
    }
    char* contents = nullptr;
    Py_ssize_t length = 0;
    if (PyBytes_AsStringAndSize(data, &contents, &length) < 0) return nullptr;
    make_exception_state();
    try {
        Scene scene;
        std::string error;
        bool read = false;
        {
            // The bytes object cannot change and the caller keeps it alive:
            // the copy, Bullet's loader and the decoding run while the
            // interpreter runs other threads.
            InterpreterUnlock unlock;
            read = read_bullet(reinterpret_cast<const unsigned char*>(contents), static_cast<std::size_t>(length),
                               scene, error);
        }
        if (!read) {
            raise_error(PyExc_ValueError, error);
            return nullptr;
        }
        PyRef document(PyDict_New());
        if (!document || !write_document(scene, document.get())) return nullptr;
        PyRef schema(PyUnicode_FromString(SCHEMA_URL));
        if (!schema || PyDict_SetItemString(document.get(), "$schema", schema.get()) < 0) return nullptr;
        return document.release();
    } catch (const std::exception&) {
        return raise_caught_exception();
    }
}

}  // namespace morvex

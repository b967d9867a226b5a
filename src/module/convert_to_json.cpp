#include "module/convert_to_json.h"

#include "document/document_writer.h"
#include "module/bullet_argument.h"
#include "module/raise_error.h"

namespace morvex {

PyObject* convert_to_json(PyObject* data) {
    try {
        Scene scene;
        if (!read_bullet_argument(data, scene)) return nullptr;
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

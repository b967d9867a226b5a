#include "module/document_writing.h"

#include "document/document_writer.h"

namespace morvex {

PyRef document_of(const Scene& scene) {
    PyRef document(PyDict_New());
    if (!document || !write_document(scene, document.get())) return PyRef();
    PyRef schema(PyUnicode_FromString(scene.schema == DocumentSchema::physics_02 ? SCHEMA_02_URL : SCHEMA_URL));
    if (!schema || PyDict_SetItemString(document.get(), "$schema", schema.get()) < 0) return PyRef();
    return document;
}

}  // namespace morvex

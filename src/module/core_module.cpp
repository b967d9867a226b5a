// The package's own native module, morvex_bullet._core: the conversions the
// package builds on beyond the converter's two (text both ways, the reading
// report, glTF both ways), over the same core as _morvex_bullet_api. They
// also take their options by keyword; convert_text_to_bullet takes exactly
// one positional argument (METH_O).
#include "module/convert_from_gltf.h"
#include "module/convert_text_to_bullet.h"
#include "module/convert_to_gltf.h"
#include "module/convert_to_json.h"
#include "module/convert_to_json_text.h"
#include "document/py_ref.h"
#include "module/module_api_version.h"

#include <string_view>

namespace {

// The schema a document is written in, by its name.
bool parse_schema(const char* name, morvex::DocumentSchema& schema) {
    const std::string_view text(name);
    if (text == "physics-01" || text == "physics-02") {
        schema = text == "physics-02" ? morvex::DocumentSchema::physics_02 : morvex::DocumentSchema::physics_01;
        return true;
    }
    PyErr_Format(PyExc_ValueError, "schema must be 'physics-01' or 'physics-02', not '%s'", name);
    return false;
}

PyObject* convert_to_json_with_report_entry(PyObject*, PyObject* arguments, PyObject* keywords) {
    static const char* names[] = {"data", "skip_unsupported", "schema", nullptr};
    PyObject* data = nullptr;
    int skip_unsupported = 0;
    const char* schema_name = "physics-01";
    morvex::DocumentSchema schema = morvex::DocumentSchema::physics_01;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O|ps:convert_to_json_with_report",
                                     const_cast<char**>(names), &data, &skip_unsupported, &schema_name) ||
        !parse_schema(schema_name, schema))
        return nullptr;
    return morvex::convert_to_json_with_report(data, skip_unsupported != 0, schema);
}

PyObject* convert_text_to_bullet_entry(PyObject*, PyObject* text) { return morvex::convert_text_to_bullet(text); }

PyObject* convert_to_json_text_entry(PyObject*, PyObject* arguments, PyObject* keywords) {
    static const char* keyword_names[] = {"data", "indent", "skip_unsupported", "schema", nullptr};
    PyObject* data = nullptr;
    PyObject* indent = Py_None;
    int skip_unsupported = 0;
    const char* schema_name = "physics-01";
    morvex::DocumentSchema schema = morvex::DocumentSchema::physics_01;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O|Ops:convert_to_json_text",
                                     const_cast<char**>(keyword_names), &data, &indent, &skip_unsupported,
                                     &schema_name) ||
        !parse_schema(schema_name, schema))
        return nullptr;
    return morvex::convert_to_json_text(data, indent, skip_unsupported != 0, schema);
}

PyObject* convert_to_gltf_entry(PyObject*, PyObject* arguments, PyObject* keywords) {
    static const char* keyword_names[] = {"source", "binary", "schema", nullptr};
    PyObject* source = nullptr;
    int binary = 1;
    const char* schema_name = "physics-01";
    morvex::DocumentSchema schema = morvex::DocumentSchema::physics_01;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O|ps:convert_to_gltf", const_cast<char**>(keyword_names),
                                     &source, &binary, &schema_name) ||
        !parse_schema(schema_name, schema))
        return nullptr;
    return morvex::convert_to_gltf(source, binary != 0, schema);
}

PyObject* convert_from_gltf_entry(PyObject*, PyObject* arguments, PyObject* keywords) {
    static const char* keyword_names[] = {"data", "buffers", "skip_unsupported", "max_document_size", "allow_empty",
                                          nullptr};
    PyObject* data = nullptr;
    PyObject* buffers = Py_None;
    int skip_unsupported = 0;
    PyObject* max_document_size = Py_None;
    int allow_empty = 0;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O|OpOp:convert_from_gltf",
                                     const_cast<char**>(keyword_names), &data, &buffers, &skip_unsupported,
                                     &max_document_size, &allow_empty))
        return nullptr;
    return morvex::convert_from_gltf(data, buffers, skip_unsupported != 0, max_document_size, allow_empty != 0);
}

PyMethodDef MODULE_METHODS[] = {
    {"convert_to_json_with_report",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(convert_to_json_with_report_entry)),
     METH_VARARGS | METH_KEYWORDS,
     "Convert bullet binary to json representation, with a report of what the document leaves out: "
     "(document, {kind: {'count': n, 'names': [...]}}); skip_unsupported leaves out bodies and constraints "
     "the document has no form for instead of failing; schema 'physics-02' gives the whole world in the file's "
     "order"},
    {"convert_text_to_bullet", convert_text_to_bullet_entry, METH_O,
     "(bullet binary, body count, unknown keys as (path, key, known keys or None for a key only a later schema "
     "knows), doubtful values) from JSON text "
     "(str or UTF-8 bytes); None for text to read with json.loads"},
    {"convert_to_json_text", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(convert_to_json_text_entry)),
     METH_VARARGS | METH_KEYWORDS,
     "(JSON text of the document, body count, report of what it leaves out) from bullet binary; "
     "skip_unsupported and schema as for convert_to_json_with_report"},
    {"convert_to_gltf", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(convert_to_gltf_entry)),
     METH_VARARGS | METH_KEYWORDS,
     "glTF 2.0 with the physics extensions from a document or bullet binary (read in schema, 'physics-01' or "
     "'physics-02'): GLB bytes, or with binary=False the glTF JSON text (UTF-8 bytes) with its buffer as a data: "
     "URI; what glTF holds less exactly than the scene is warned of"},
    {"convert_from_gltf", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(convert_from_gltf_entry)),
     METH_VARARGS | METH_KEYWORDS,
     "(document, report) from GLB or glTF JSON bytes with the physics extensions; buffers: per buffers[] item "
     "the bytes of a file buffer, or None; skip_unsupported leaves out what the document has no form for; a "
     "document that would take more than max_document_size bytes (None: 64 times the file's bytes and 64 MB) "
     "raises ValueError; a file without physics raises ValueError unless allow_empty"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef MODULE_DEFINITION = {
    PyModuleDef_HEAD_INIT,
    "morvex_bullet._core",
    "The conversions of the morvex_bullet package beside _morvex_bullet_api's two",
    -1,
    MODULE_METHODS,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__core(void) { return PyModule_Create2(&MODULE_DEFINITION, morvex::MODULE_API_VERSION); }

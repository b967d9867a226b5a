// The module object and its functions. Most take exactly one positional
// argument (METH_O), so the interpreter itself rejects other calls; the
// others also take their options by keyword.
#include "module/convert_from_json.h"
#include "module/convert_text_to_bullet.h"
#include "module/convert_to_json.h"
#include "module/convert_from_gltf.h"
#include "module/convert_to_gltf.h"
#include "module/convert_to_json_text.h"
#include "document/py_ref.h"

#include <string_view>

namespace {

// METH_O passes the module object first and the single argument second. The argument is a borrowed
// reference, so it is not released here.
PyObject* convert_to_json_entry(PyObject*, PyObject* data) { return morvex::convert_to_json(data); }

PyObject* convert_from_json_entry(PyObject*, PyObject* document) { return morvex::convert_from_json(document); }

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

// A None result is a success that tells the caller to read the text another way; only null stands
// for an exception.
PyObject* convert_text_to_bullet_entry(PyObject*, PyObject* text) { return morvex::convert_text_to_bullet(text); }

PyObject* convert_to_json_text_entry(PyObject*, PyObject* arguments, PyObject* keywords) {
    static const char* keyword_names[] = {"data", "indent", "skip_unsupported", nullptr};
    PyObject* data = nullptr;
    // An omitted indent and an explicit None take the same path. The O format accepts any object,
    // so the type and range are checked later, in indent_of.
    PyObject* indent = Py_None;
    int skip_unsupported = 0;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O|Op:convert_to_json_text",
                                     const_cast<char**>(keyword_names), &data, &indent, &skip_unsupported))
        return nullptr;
    return morvex::convert_to_json_text(data, indent, skip_unsupported != 0);
}

PyObject* convert_to_gltf_entry(PyObject*, PyObject* arguments, PyObject* keywords) {
    static const char* keyword_names[] = {"source", "binary", nullptr};
    PyObject* source = nullptr;
    // Starts at 1, so a call without binary gives GLB; binary=False stores 0 and selects the JSON
    // text.
    int binary = 1;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O|p:convert_to_gltf", const_cast<char**>(keyword_names),
                                     &source, &binary))
        return nullptr;
    return morvex::convert_to_gltf(source, binary != 0);
}

PyObject* convert_from_gltf_entry(PyObject*, PyObject* arguments, PyObject* keywords) {
    static const char* keyword_names[] = {"data", "buffers", "skip_unsupported", nullptr};
    PyObject* data = nullptr;
    // None means that no buffers are given; given_buffers checks that anything else is a list.
    PyObject* buffers = Py_None;
    int skip_unsupported = 0;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O|Op:convert_from_gltf", const_cast<char**>(keyword_names),
                                     &data, &buffers, &skip_unsupported))
        return nullptr;
    return morvex::convert_from_gltf(data, buffers, skip_unsupported != 0);
}

PyMethodDef MODULE_METHODS[] = {
    {"convert_to_json", convert_to_json_entry, METH_O, "Convert bullet binary to json representation"},
    {"convert_from_json", convert_from_json_entry, METH_O,
     "Make bullet binary from json representation (must be valid)"},
    {"convert_to_json_with_report",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(convert_to_json_with_report_entry)),
     METH_VARARGS | METH_KEYWORDS,
     "Convert bullet binary to json representation, with a report of what the document leaves out: "
     "(document, {kind: {'count': n, 'names': [...]}}); skip_unsupported leaves out bodies and constraints "
     "the document has no form for instead of failing; schema 'physics-02' gives the whole world in the file's "
     "order"},
    {"convert_text_to_bullet", convert_text_to_bullet_entry, METH_O,
     "(bullet binary, body count) from JSON text (str or UTF-8 bytes); None for text to read with json.loads"},
    {"convert_to_json_text", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(convert_to_json_text_entry)),
     METH_VARARGS | METH_KEYWORDS,
     "(JSON text of the document, body count, report of what it leaves out) from bullet binary; "
     "skip_unsupported as for convert_to_json_with_report"},
    {"convert_to_gltf", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(convert_to_gltf_entry)),
     METH_VARARGS | METH_KEYWORDS,
     "glTF 2.0 with the physics extensions from a document or bullet binary: GLB bytes, or with binary=False "
     "the glTF JSON text (UTF-8 bytes) with its buffer as a data: URI"},
    {"convert_from_gltf", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(convert_from_gltf_entry)),
     METH_VARARGS | METH_KEYWORDS,
     "(document, report) from GLB or glTF JSON bytes with the physics extensions; buffers: per buffers[] item "
     "the bytes of a file buffer, or None; skip_unsupported leaves out what the document has no form for"},
    {nullptr, nullptr, 0, nullptr},
};

// The size of -1 declares that the module has no per-module state and does not support
// sub-interpreters. Python keeps pointers to this definition and to the method table, so both must
// live as long as the module.
PyModuleDef MODULE_DEFINITION = {
    PyModuleDef_HEAD_INIT,
    "_morvex_bullet_api",
    "Morvex's json<->bullet converter helper module",
    -1,
    MODULE_METHODS,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The C API version of CPython 3.5, which the module is written against.
constexpr int MODULE_API_VERSION = 1013;

}  // namespace

// The import system finds this function by its name, PyInit_ followed by the module's name, so
// renaming the module means changing this name, the alias below and the string in
// MODULE_DEFINITION together.
PyMODINIT_FUNC PyInit__morvex_bullet_api(void) { return PyModule_Create2(&MODULE_DEFINITION, MODULE_API_VERSION); }

// The name a debug interpreter looks for; the same function.
PyMODINIT_FUNC PyInit__morvex_bullet_api_d(void) __attribute__((alias("PyInit__morvex_bullet_api")));

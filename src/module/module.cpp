// The module object of the converter and its two functions. Both take exactly
// one positional argument (METH_O), so the interpreter itself rejects other
// calls. The package's further conversions live in its own module,
// morvex_bullet._core (core_module.cpp).
#include "module/convert_from_json.h"
#include "module/convert_to_json.h"
#include "document/py_ref.h"
#include "module/module_api_version.h"

namespace {

PyObject* convert_to_json_entry(PyObject*, PyObject* data) { return morvex::convert_to_json(data); }

PyObject* convert_from_json_entry(PyObject*, PyObject* document) { return morvex::convert_from_json(document); }

PyMethodDef MODULE_METHODS[] = {
    {"convert_to_json", convert_to_json_entry, METH_O, "Convert bullet binary to json representation"},
    {"convert_from_json", convert_from_json_entry, METH_O,
     "Make bullet binary from json representation (must be valid)"},
    {nullptr, nullptr, 0, nullptr},
};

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

}  // namespace

PyMODINIT_FUNC PyInit__morvex_bullet_api(void) {
    return PyModule_Create2(&MODULE_DEFINITION, morvex::MODULE_API_VERSION);
}

// The name a debug interpreter looks for; the same function.
PyMODINIT_FUNC PyInit__morvex_bullet_api_d(void) __attribute__((alias("PyInit__morvex_bullet_api")));

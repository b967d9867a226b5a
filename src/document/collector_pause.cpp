#include "document/collector_pause.h"

namespace morvex {
namespace {

// By an interned name: the interpreter's attribute cache may keep the name
// object, and an interned one is never a new object.
PyRef call_gc(PyObject* gc_module, const char* function) {
    PyRef name(PyUnicode_InternFromString(function));
    if (!name) return name;
    return PyRef(PyObject_CallMethodObjArgs(gc_module, name.get(), nullptr));
}

}  // namespace

bool CollectorPause::start() {
    PyRef gc_module(PyImport_ImportModule("gc"));
    if (!gc_module) return false;
    PyRef enabled = call_gc(gc_module.get(), "isenabled");
    if (!enabled) return false;
    const int was_enabled = PyObject_IsTrue(enabled.get());
    if (was_enabled < 0) return false;
    if (!was_enabled) return true;
    PyRef disabled = call_gc(gc_module.get(), "disable");
    if (!disabled) return false;
    gc_module_ = std::move(gc_module);
    return true;
}

CollectorPause::~CollectorPause() {
    if (!gc_module_) return;
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyRef enabled = call_gc(gc_module_.get(), "enable");
    if (!enabled) PyErr_WriteUnraisable(gc_module_.get());
    PyErr_Restore(type, value, traceback);
}

}  // namespace morvex

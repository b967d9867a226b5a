// An owned reference to a Python object: exactly one owner at a time, released
// on every path when the owner goes out of scope.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace morvex {

class PyRef {
public:
    PyRef() = default;
    // Takes over a new reference (or null, as returned by a failed CPython call).
    explicit PyRef(PyObject* object) : object_(object) {}
    PyRef(const PyRef&) = delete;
    PyRef& operator=(const PyRef&) = delete;
    PyRef(PyRef&& other) noexcept : object_(other.release()) {}
    PyRef& operator=(PyRef&& other) noexcept {
        PyRef old(object_);
        object_ = other.release();
        return *this;
    }
    ~PyRef() { Py_XDECREF(object_); }

    PyObject* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Hands the reference to the caller, for a container that steals it or
    // for the result of a module function.
    PyObject* release() {
        PyObject* object = object_;
        object_ = nullptr;
        return object;
    }

private:
    PyObject* object_ = nullptr;
};

}  // namespace morvex

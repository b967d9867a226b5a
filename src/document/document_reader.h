// The reading context that walks a Python document: it stands on one value at
// a time, checks the Python type of everything it touches and, at the first
// failure, records the exception type, the message and the path to the value.
#pragma once

#include <deque>
#include <string>

#include "module/py_ref.h"

namespace morvex {

struct DocumentReader {
    explicit DocumentReader(PyObject* document) : current(document) {}

    PyObject* current;               // borrowed: the value under reading
    PyObject* error_type = nullptr;  // PyExc_TypeError or PyExc_ValueError once failed
    std::deque<std::string> path;    // outermost element first
    std::string message;
};

// "/" before each path element, then ": ", then the message.
std::string error_text(const DocumentReader& reader);

}  // namespace morvex

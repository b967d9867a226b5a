#pragma once

#include <string>

#include "document/py_ref.h"
#include "scene/reading_messages.h"

namespace morvex {

// Sets `type` with the message. Messages may quote names from a Bullet file,
// which need not be UTF-8: such bytes are replaced rather than turning the
// error into a UnicodeDecodeError.
void raise_error(PyObject* type, const std::string& message);

// TypeError or ValueError.
PyObject* exception_type(FaultType type);

// For a catch block: raises the C++ exception being handled as MemoryError
// (std::bad_alloc) or SystemError, so that none crosses into the interpreter.
// Returns null, the result of the failed call.
PyObject* raise_caught_exception();

}  // namespace morvex

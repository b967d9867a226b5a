#pragma once

#include <string>

#include "module/py_ref.h"

namespace morvex {

// Sets `type` with the message. Messages may quote names from a Bullet file,
// which need not be UTF-8: such bytes are replaced rather than turning the
// error into a UnicodeDecodeError.
void raise_error(PyObject* type, const std::string& message);

}  // namespace morvex

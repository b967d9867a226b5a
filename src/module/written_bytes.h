#pragma once

#include <string>
#include <vector>

#include "document/py_ref.h"

namespace morvex {

// The bytes a conversion wrote, or null with ValueError of its message when it failed.
PyObject* written_bytes(bool written, const std::vector<char>& bytes, const std::string& error);

}  // namespace morvex

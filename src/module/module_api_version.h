// The C API version of CPython 3.5, which both modules are written against.
#pragma once

namespace morvex {

constexpr int MODULE_API_VERSION = 1013;

}  // namespace morvex

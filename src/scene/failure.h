// The Python-free core reports a failure by returning false with the message
// in the caller's `error`; the module raises it as a Python exception.
#pragma once

#include <string>
#include <utility>

namespace morvex {

inline bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

}  // namespace morvex

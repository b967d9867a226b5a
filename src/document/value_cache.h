// The floats and names a document repeats, made once per conversion: most of
// a scene's numbers are a few values (0.0, 1.0, a box's extents, a grid's
// steps), and sharing their objects saves an allocation and 24 bytes each.
// Floats match by bit pattern, so -0.0 and each NaN keep their own object.
#pragma once

#include <cstdint>
#include <vector>

#include "document/py_ref.h"

namespace morvex {

class ValueCache {
public:
    ValueCache();
    ValueCache(const ValueCache&) = delete;
    ValueCache& operator=(const ValueCache&) = delete;

    // A new reference to a float of the value, or null with the exception set.
    // The cache remembers the object the value last made: const, as it
    // changes no value it returns.
    PyObject* new_float(double value) const;
    // A new reference to an interned string of the static name.
    PyObject* new_name(const char* name) const;

private:
    struct FloatSlot {
        std::uint64_t bits = 0;
        PyRef object;
    };
    struct NameSlot {
        const char* name;
        PyRef object;
    };
    // Direct-mapped by a hash of the bits: a miss replaces the slot's float.
    mutable std::vector<FloatSlot> floats_;
    mutable std::vector<NameSlot> names_;
};

}  // namespace morvex

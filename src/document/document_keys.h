// The keys of a written document, made once per document and interned: each
// dict insertion then reuses the key's cached hash instead of making, hashing
// and interning a new string.
#pragma once

#include "module/py_ref.h"

namespace morvex {

struct DocumentKeys {
    PyRef coordinate_system, bodies, constraints;
    PyRef type, mass, friction, restitution, transform, shape;
    PyRef translation, basis;
    PyRef extents, radius, axis, length, points, indices, vertices;
    PyRef body_a_name, body_b_name, linear_limits, angular_limits, upper, lower;
};

// On failure returns false with a Python exception set.
bool make_document_keys(DocumentKeys& keys);

}  // namespace morvex

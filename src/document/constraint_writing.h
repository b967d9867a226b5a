// A physics-02 constraint -> the keys of its dict: "type" unless 6-dof, its
// bodies (the world's side left out), its frames, pivots or world-space
// transform, and what is not Bullet's default of its state and its kind.
#pragma once

#include "document/document_keys.h"
#include "scene/scene.h"

namespace morvex {

// The dict of a transform, as every element of a document has it.
PyRef make_transform(const DocumentKeys& keys, const Transform& transform);

// On failure returns false with a Python exception set.
bool write_recorded_constraint(const DocumentKeys& keys, const Constraint& constraint, PyObject* target);

}  // namespace morvex

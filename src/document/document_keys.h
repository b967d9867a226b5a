// The keys of a document, made once per conversion and interned: each dict
// insertion or look-up then reuses the key's cached hash instead of making and
// hashing a new string, and a look-up in a dict whose keys are the same
// interned strings (literals of Python source) matches them by identity.
#pragma once

#include "document/constraint_keys.h"
#include "document/py_ref.h"
#include "document/value_cache.h"
#include "scene/body_state_keys.h"
#include "scene/solver_settings.h"

namespace morvex {

struct DocumentKeys {
    PyRef coordinate_system, bodies, constraints;
    PyRef type, mass, friction, restitution, transform, shape;
    PyRef translation, basis;
    PyRef extents, radius, axis, length, points, indices, vertices;
    PyRef body_a_name, body_b_name, linear_limits, angular_limits, upper, lower;
    PyRef schema, world, gravity, solver, spheres, center, normal, constant, children, margin, scaling;
    PyRef gimpact, scaled_bvh, mesh_scaling;
    PyRef anisotropic_friction, anisotropic_friction_mode, collision_flags;
    PyRef activation_state, collision_filter_group, collision_filter_mask, local_inertia, collision_object;
    // In the order of MOTION_TRIPLE_KEYS, MOTION_NUMBER_KEYS and COLLISION_NUMBER_KEYS.
    PyRef motion_triples[MOTION_TRIPLE_COUNT];
    PyRef motion_numbers[MOTION_NUMBER_COUNT];
    PyRef collision_numbers[COLLISION_NUMBER_COUNT];
    // In the order of SOLVER_NUMBER_KEYS and SOLVER_INTEGER_KEYS.
    PyRef solver_numbers[SOLVER_NUMBER_COUNT];
    PyRef solver_integers[SOLVER_INTEGER_COUNT];
    ConstraintKeys constraint;  // made for physics-02 documents only
    ValueCache values;          // filled as a document is written
};

// All but the constraint keys. On failure returns false with a Python
// exception set.
bool make_document_keys(DocumentKeys& keys);

}  // namespace morvex

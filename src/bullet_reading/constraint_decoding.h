// The physics-02 part of a constraint record of any kind Bullet serializes:
// its state, its frames as the record holds them and its kind's fields.
#pragma once

#include <LinearMath/btTransform.h>

#include "bullet_reading/loader_blocks.h"
#include "scene/scene.h"

namespace morvex {

// The record at `pointer`, the data of `block`, of either precision and of the
// older double-precision layouts, into constraint.record and (6-dof) its
// limits. Fields a file older than 2.80 does not have keep Bullet's defaults.
// False when the record is of no kind or layout read here.
bool decode_constraint_kind(const LoaderBlock* block, const void* pointer, int file_version, Constraint& constraint);

// A record of Bullet's fixed type, which Bullet's own writer never makes:
// Bullet's importer reads its head only, and joins the bodies at the midpoint
// of their origins, in the world's axes; the frames are computed as it
// computes them. `double_head`: the head is btTypedConstraintDoubleData.
void decode_fixed_constraint(const void* pointer, bool double_head, int file_version, const btTransform& body_a,
                             const btTransform& body_b, Constraint& constraint);

}  // namespace morvex

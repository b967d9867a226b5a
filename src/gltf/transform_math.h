// Placements as glTF writes them: unit quaternions [x, y, z, w] beside the
// Scene's bases, and the composition of node transforms.
#pragma once

#include "scene/scene.h"

namespace morvex {

struct Quaternion {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

// Whether the basis is a rotation to within 32-bit precision: unit columns,
// at right angles, right-handed.
bool is_rotation(const Vec3 (&basis)[3]);
Quaternion quaternion_of(const Vec3 (&basis)[3]);
void basis_of(const Quaternion& rotation, Vec3 (&basis)[3]);

// The rotation that turns glTF's y, the axis of its capsules and cylinders,
// to the given axis (0, 1, 2: x, y, z).
Transform axis_turn(int axis);

Transform compose(const Transform& outer, const Transform& inner);
// False for a basis that cannot be inverted.
bool invert(const Transform& transform, Transform& inverse);

// Every value narrowed to 32 bits, as the document readers narrow them.
Vec3 narrowed(const Vec3& value);
// The placements the reader makes and the writer foresees: as above, and
// every zero positive, as the arithmetic that places a node gives zeros of
// either sign and the writer foresees the reader's only up to it.
Transform narrowed(const Transform& transform);
// The basis narrowed, the translation kept: what a reader makes of a node whose
// rotation is a quaternion and whose translation is read as written.
Transform with_narrowed_basis(const Transform& transform);
// Equal numbers, zeros of the same sign: a placement a document holds exactly.
bool same_transform(const Transform& a, const Transform& b);

}  // namespace morvex

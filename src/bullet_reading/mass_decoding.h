// A physics-02 rigid body's mass and local inertia from its record of either
// precision, after its shape. Of the masses whose inverse is the record's,
// the one for which the writer gives the shape the record's inverse inertia
// is taken, so that no local inertia of its own is needed; where there is
// none, the record's inertia is kept beside the nearest mass.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "scene/scene.h"

namespace morvex {

void decode_mass_properties(const btRigidBodyFloatData& record, Body& body);
// The record's narrowing is compared, as the writer writes it.
void decode_mass_properties(const btRigidBodyDoubleData& record, Body& body);

}  // namespace morvex

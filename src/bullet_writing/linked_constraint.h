// A 6-dof constraint whose two bodies do not collide with each other, joined
// to them in constant time. Bullet's addConstraint(constraint, true) searches
// each body's list of constraints before adding to it, the constraint's
// serialize searches both lists again for the flag it writes, and
// removeConstraint once more: n constraints on one body (a static anchor, one
// pair of bodies) take time quadratic in n.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace morvex {

// Listed in neither body, it writes the flag Bullet would find there.
class LinkedSixDofConstraint : public btGeneric6DofConstraint {
public:
    using btGeneric6DofConstraint::btGeneric6DofConstraint;
    const char* serialize(void* buffer, btSerializer* serializer) const override;
};

// In place of world.addConstraint(constraint, true), with the same bytes:
// each body ignores collisions with the other, as Bullet's listing makes it,
// and that is all a body writes of its constraints. Removing the constraint
// from the world leaves its bodies ignoring each other.
void add_linked_constraint(btDiscreteDynamicsWorld& world, LinkedSixDofConstraint& constraint);

}  // namespace morvex

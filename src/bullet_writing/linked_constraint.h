// A constraint of any of Bullet's kinds joined to its bodies in constant
// time. Bullet's addConstraint(constraint, true) searches each body's list of
// constraints before adding to it, the constraint's serialize searches both
// lists again for the flag it writes, and removeConstraint once more: n
// constraints on one body (a static anchor, one pair of bodies) take time
// quadratic in n.
#pragma once

#include <utility>

#include <btBulletDynamicsCommon.h>

namespace morvex {

// Listed in neither body, it writes the flag Bullet would find there.
template <typename Base>
class LinkedConstraint : public Base {
public:
    template <typename... Arguments>
    explicit LinkedConstraint(bool disable_collisions, Arguments&&... arguments)
        : Base(std::forward<Arguments>(arguments)...), disable_collisions_(disable_collisions) {}

    bool disables_collisions() const { return disable_collisions_; }

    const char* serialize(void* buffer, btSerializer* serializer) const override {
        const char* struct_name = Base::serialize(buffer, serializer);
        static_cast<btTypedConstraintData2*>(buffer)->m_disableCollisionsBetweenLinkedBodies = disable_collisions_;
        return struct_name;
    }

private:
    bool disable_collisions_;
};

using LinkedSixDofConstraint = LinkedConstraint<btGeneric6DofConstraint>;

// In place of world.addConstraint(constraint, disable_collisions), with the
// same bytes: where collisions are disabled, each body ignores the other, as
// Bullet's listing makes it, and that is all a body writes of its
// constraints. The world's fixed body, which stands for the world on one
// side, is shared by every constraint and left as it is. Removing the
// constraint from the world leaves its bodies ignoring each other.
void add_linked_constraint(btDiscreteDynamicsWorld& world, btTypedConstraint& constraint, bool disable_collisions);

}  // namespace morvex

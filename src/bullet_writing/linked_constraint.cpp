#include "bullet_writing/linked_constraint.h"

#include "bullet_writing/world_fixed_body.h"

namespace morvex {

void add_linked_constraint(btDiscreteDynamicsWorld& world, btTypedConstraint& constraint, bool disable_collisions) {
    btRigidBody& body_a = constraint.getRigidBodyA();
    btRigidBody& body_b = constraint.getRigidBodyB();
    const btRigidBody& fixed_body = world_fixed_body();
    if (disable_collisions) {
        if (&body_a != &fixed_body) body_a.setIgnoreCollisionCheck(&body_b, true);
        if (&body_b != &fixed_body) body_b.setIgnoreCollisionCheck(&body_a, true);
    }
    world.addConstraint(&constraint, false);
}

}  // namespace morvex

/*
 * Reproduces a linked constraint's effect by patching the written record and setting both bodies'
 * ignore lists directly.
 */
#include "bullet_writing/linked_constraint.h"

namespace morvex {

const char* LinkedSixDofConstraint::serialize(void* buffer, btSerializer* serializer) const {
    const char* struct_name = btGeneric6DofConstraint::serialize(buffer, serializer);
    // Must follow the base call, which writes this field itself.
    static_cast<btGeneric6DofConstraintData2*>(buffer)->m_typeConstraintData.m_disableCollisionsBetweenLinkedBodies =
        true;
    return struct_name;
}

void add_linked_constraint(btDiscreteDynamicsWorld& world, LinkedSixDofConstraint& constraint) {
    btRigidBody& body_a = constraint.getRigidBodyA();
    btRigidBody& body_b = constraint.getRigidBodyB();
    body_a.setIgnoreCollisionCheck(&body_b, true);
    body_b.setIgnoreCollisionCheck(&body_a, true);
    // Passing false keeps the constraint out of both bodies' lists.
    world.addConstraint(&constraint, false);
}

}  // namespace morvex

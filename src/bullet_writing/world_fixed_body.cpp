#include "bullet_writing/world_fixed_body.h"

namespace morvex {

btRigidBody& world_fixed_body() {
    // Made and asked once, under the guard of a local static's first use.
    static btRigidBody& fixed_body = btTypedConstraint::getFixedBody();
    return fixed_body;
}

std::mutex& world_fixed_body_mutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace morvex

// Takes every built body and constraint out of the world, in time linear in
// their number.
#pragma once

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "bullet_writing/body_building.h"

namespace morvex {

// Deletes nothing and allocates nothing, so it can run while an exception
// unwinds.
void detach_all(btDiscreteDynamicsWorld& world, const BuiltBodyMap& bodies,
                const std::vector<std::unique_ptr<btTypedConstraint>>& constraints);

}  // namespace morvex

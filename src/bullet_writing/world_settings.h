// The settings of the world record: its gravity and, for physics-02, the
// solver settings, which Bullet's importer gives the world it loads into.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "scene/scene.h"

namespace morvex {

// Gravity is the scene's own where it has one and otherwise of Bullet's
// magnitude along -up; the solver settings are Bullet's defaults for
// physics-01. Values are narrowed to the record's 32 bits.
void apply_world_settings(const Scene& scene, btDiscreteDynamicsWorld& world);

}  // namespace morvex

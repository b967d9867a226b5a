#include "bullet_writing/world_settings.h"

#include "bullet_writing/shape_building.h"
#include "scene/gravity_axes.h"

namespace morvex {
namespace {

void apply_solver_settings(const SolverSettings& settings, btContactSolverInfo& solver) {
#define MORVEX_APPLY_NUMBER(key, bullet_member, default_value) \
    solver.bullet_member = static_cast<btScalar>(settings.key);
#define MORVEX_APPLY_INTEGER(key, bullet_member, default_value) solver.bullet_member = settings.key;
    MORVEX_SOLVER_NUMBERS(MORVEX_APPLY_NUMBER)
    MORVEX_SOLVER_INTEGERS(MORVEX_APPLY_INTEGER)
#undef MORVEX_APPLY_NUMBER
#undef MORVEX_APPLY_INTEGER
}

}  // namespace

void apply_world_settings(const Scene& scene, btDiscreteDynamicsWorld& world) {
    const bool physics_02 = scene.schema == DocumentSchema::physics_02;
    const bool own_gravity = physics_02 && scene.world.has_gravity;
    world.setGravity(to_bt_vector(own_gravity ? scene.world.gravity : scene_gravity(scene.coordinate_system)));
    if (physics_02) apply_solver_settings(scene.world.solver, world.getSolverInfo());
}

}  // namespace morvex

#include "bullet_reading/world_record.h"

#include "bullet_reading/serialized_transform.h"
#include "scene/gravity_axes.h"

namespace morvex {
namespace {

template <typename Record>
void decode_solver(const Record& record, SolverSettings& settings) {
#define MORVEX_DECODE_SOLVER(key, bullet_member, default_value) settings.key = record.bullet_member;
    MORVEX_SOLVER_NUMBERS(MORVEX_DECODE_SOLVER)
    MORVEX_SOLVER_INTEGERS(MORVEX_DECODE_SOLVER)
#undef MORVEX_DECODE_SOLVER
}

}  // namespace

bool find_world_record(const FileRecords& records, WorldRecord& world) {
    if (records.dynamics_worlds.empty()) return false;
    const LoaderBlock* block = records.dynamics_worlds.back();
    world.single = as_records<btDynamicsWorldFloatData>(block, "btDynamicsWorldFloatData", 1);
    if (!world.single) world.double_ = as_records<btDynamicsWorldDoubleData>(block, "btDynamicsWorldDoubleData", 1);
    return world.single || world.double_;
}

Vec3 world_gravity(const WorldRecord& world) {
    return world.single ? to_vec3(world.single->m_gravity) : to_vec3(world.double_->m_gravity);
}

void decode_world(const WorldRecord& world, const CoordinateSystem& coordinate_system, WorldSettings& settings) {
    const Vec3 gravity = world_gravity(world);
    settings.has_gravity = !same_vector(gravity, scene_gravity(coordinate_system));
    settings.gravity = gravity;
    if (world.single)
        decode_solver(world.single->m_solverInfo, settings.solver);
    else
        decode_solver(world.double_->m_solverInfo, settings.solver);
}

}  // namespace morvex

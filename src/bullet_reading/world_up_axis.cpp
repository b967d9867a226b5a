/*
 * Finds the gravity that decides the up axis: coordinate_system_without_footer takes the last
 * world record, world_gravity reads it in whichever precision it has, and
 * coordinate_system_of_gravity may then change the default result.
 */
#include "bullet_reading/world_up_axis.h"

#include <BulletFileLoader/btBulletFile.h>
#include <btBulletDynamicsCommon.h>

#include "scene/axis_footer.h"
#include "scene/gravity_axes.h"

namespace morvex {
namespace {

// The gravity of a world record of either precision; false when the pointer
// is not a block the loader made of one.
bool world_gravity(const LoaderBlocks& blocks, const void* record, Vec3& gravity) {
    if (const auto* world = find_records<btDynamicsWorldFloatData>(blocks, record, "btDynamicsWorldFloatData", 1)) {
        const float* values = world->m_gravity.m_floats;
        gravity = {values[0], values[1], values[2]};
        return true;
    }
    // Reached only when the lookup for the float layout gave null; a null here too makes the
    // caller keep its default.
    const auto* world = find_records<btDynamicsWorldDoubleData>(blocks, record, "btDynamicsWorldDoubleData", 1);
    if (!world) return false;
    const double* values = world->m_gravity.m_floats;
    gravity = {values[0], values[1], values[2]};
    return true;
}

}  // namespace

CoordinateSystem coordinate_system_without_footer(const bParse::btBulletFile& file, const LoaderBlocks& blocks) {
    CoordinateSystem coordinate_system = NO_FOOTER_COORDINATE_SYSTEM;
    const int worlds = file.m_dynamicsWorldInfo.size();
    Vec3 gravity;
    // The count test guards the index: three records give index 2, and with none nothing is read.
    if (worlds > 0 && world_gravity(blocks, file.m_dynamicsWorldInfo[worlds - 1], gravity))
        coordinate_system_of_gravity(gravity, coordinate_system);
    return coordinate_system;
}

}  // namespace morvex

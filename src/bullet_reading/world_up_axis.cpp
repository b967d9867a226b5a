#include "bullet_reading/world_up_axis.h"

#include "bullet_reading/world_record.h"
#include "scene/axis_footer.h"
#include "scene/gravity_axes.h"

namespace morvex {

CoordinateSystem coordinate_system_without_footer(const bParse::btBulletFile& file, const LoaderBlocks& blocks) {
    CoordinateSystem coordinate_system = NO_FOOTER_COORDINATE_SYSTEM;
    WorldRecord world;
    if (find_world_record(file, blocks, world)) coordinate_system_of_gravity(world_gravity(world), coordinate_system);
    return coordinate_system;
}

}  // namespace morvex

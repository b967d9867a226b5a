#include "bullet_reading/world_up_axis.h"

#include "bullet_reading/world_record.h"
#include "scene/axis_footer.h"
#include "scene/gravity_axes.h"

namespace morvex {

CoordinateSystem coordinate_system_without_footer(const FileRecords& records) {
    CoordinateSystem coordinate_system = NO_FOOTER_COORDINATE_SYSTEM;
    WorldRecord world;
    if (find_world_record(records, world)) coordinate_system_of_gravity(world_gravity(world), coordinate_system);
    return coordinate_system;
}

}  // namespace morvex

// The coordinate system of Bullet data without the axis trailer, told by the
// gravity in its world record.
#pragma once

#include "bullet_reading/file_records.h"
#include "scene/scene.h"

namespace morvex {

// The world record Bullet's importer applies last sets the gravity; when it
// points along the negative of one axis, that axis is up (see
// coordinate_system_of_gravity). Any other gravity, and data without a world
// record, keeps NO_FOOTER_COORDINATE_SYSTEM.
CoordinateSystem coordinate_system_without_footer(const FileRecords& records);

}  // namespace morvex

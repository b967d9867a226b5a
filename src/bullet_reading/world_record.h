// The world record of a Bullet file, of either precision: its gravity and
// solver settings. Bullet's importer applies every record in turn, so the
// last one counts.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "bullet_reading/file_records.h"
#include "scene/scene.h"

namespace morvex {

struct WorldRecord {
    const btDynamicsWorldFloatData* single = nullptr;
    const btDynamicsWorldDoubleData* double_ = nullptr;
};

// False for data without a world record, or whose last is no block of one.
bool find_world_record(const FileRecords& records, WorldRecord& world);

Vec3 world_gravity(const WorldRecord& world);

// The record's gravity where it is not the one the coordinate system stands
// for, and its solver settings; doubles keep their precision.
void decode_world(const WorldRecord& world, const CoordinateSystem& coordinate_system, WorldSettings& settings);

}  // namespace morvex

#include "bullet_reading/file_records.h"

#include <BulletFileLoader/btBulletFile.h>

namespace morvex {
namespace {

void list_blocks(const LoaderBlocks& blocks, const btAlignedObjectArray<bParse::bStructHandle*>& loaded,
                 std::vector<const LoaderBlock*>& listed) {
    listed.reserve(static_cast<std::size_t>(loaded.size()));
    for (int i = 0; i < loaded.size(); ++i) listed.push_back(find_block(blocks, loaded[i]));
}

}  // namespace

void list_loaded_records(const bParse::btBulletFile& file, FileRecords& records) {
    list_blocks(records.blocks, file.m_rigidBodies, records.rigid_bodies);
    list_blocks(records.blocks, file.m_constraints, records.constraints);
    list_blocks(records.blocks, file.m_collisionObjects, records.collision_objects);
    list_blocks(records.blocks, file.m_dynamicsWorldInfo, records.dynamics_worlds);
    records.soft_bodies = static_cast<std::size_t>(file.m_softBodies.size());
    records.multibodies = static_cast<std::size_t>(file.m_multiBodies.size());
    records.version = file.getVersion();
    records.double_precision = (file.getFlags() & bParse::FD_DOUBLE_PRECISION) != 0;
}

}  // namespace morvex

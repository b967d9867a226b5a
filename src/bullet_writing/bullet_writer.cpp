#include "bullet_writing/bullet_writer.h"

#include "allocation/bullet_allocations.h"
#include "bullet_writing/shape_building.h"
#include "bullet_writing/world_builder.h"
#include "bullet_writing/world_objects.h"
#include "scene/axis_footer.h"
#include "scene/gravity_axes.h"

namespace morvex {

bool write_bullet(const Scene& scene, std::vector<char>& bytes, std::string& error) {
    BulletAllocations allocations;
    WorldObjects objects;
    create_world_objects(objects);
    // The world record's gravity is what Bullet's importer gives the world it loads into.
    objects.world->setGravity(to_bt_vector(scene_gravity(scene.coordinate_system)));
    WorldBuilder builder(*objects.world, *objects.serializer);
    if (!build_world(builder, scene, error)) return false;
    objects.world->serialize(objects.serializer.get());
    const auto size = static_cast<std::size_t>(objects.serializer->getCurrentBufferSize());
    const auto* buffer = reinterpret_cast<const char*>(objects.serializer->getBufferPointer());
    // Copied once, never zeroed first.
    bytes.reserve(size + FOOTER_SIZE);
    bytes.assign(buffer, buffer + size);
    bytes.resize(size + FOOTER_SIZE);
    write_axis_footer(scene.coordinate_system, reinterpret_cast<unsigned char*>(bytes.data() + size));
    return true;
}

}  // namespace morvex

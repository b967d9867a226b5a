#include "bullet_writing/bullet_writer.h"

#include "allocation/bullet_allocations.h"
#include "bullet_writing/world_builder.h"
#include "bullet_writing/world_objects.h"
#include "bullet_writing/world_settings.h"
#include "scene/axis_footer.h"
#include "scene/non_finite_numbers.h"

namespace morvex {
namespace {

// The builder takes its bodies and constraints out of the world and deletes
// them when it ends, right after serialization.
bool serialize_scene(WorldObjects& objects, const Scene& scene, std::string& error) {
    WorldBuilder builder(*objects.world, *objects.serializer);
    if (!build_world(builder, scene, error)) return false;
    objects.world->serialize(objects.serializer.get());
    return true;
}

}  // namespace

bool write_bullet(const Scene& scene, ByteDestination& destination, std::string& error) {
    if (!check_finite(scene, error)) return false;
    BulletAllocations allocations;
    WorldObjects objects;
    create_world_objects(objects);
    apply_world_settings(scene, *objects.world);
    if (!serialize_scene(objects, scene, error)) return false;
    delete_world(objects);
    const std::size_t size = objects.serializer->file_size();
    unsigned char* bytes = destination.make_room(size + FOOTER_SIZE);
    objects.serializer->move_file_to(bytes);
    write_axis_footer(scene.coordinate_system, bytes + size);
    return true;
}

bool write_bullet(const Scene& scene, std::vector<char>& bytes, std::string& error) {
    ByteVector destination(bytes);
    return write_bullet(scene, destination, error);
}

}  // namespace morvex

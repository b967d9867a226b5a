// write_bullet and read_bullet under memory exhaustion: the allocation functions below
// replace the global ones for the whole test binary, and Bullet's blocks come
// from them too. They pass every request through to malloc and count the
// blocks alive; armed by a test, they let a given number of allocations
// succeed and throw std::bad_alloc from then on.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "allocation/bullet_allocations.h"
#include "bullet_reading/bullet_reader.h"
#include "bullet_writing/bullet_writer.h"
#include "bullet_writing/world_builder.h"
#include "bullet_writing/world_objects.h"
#include "scene_parts.h"

namespace {

std::atomic<long> live_blocks{0};
std::atomic<long> allocations_made{0};   // through operator new only
std::atomic<long> allocations_left{-1};  // negative: disarmed; zero: every allocation fails

bool next_allocation_fails() {
    long left = allocations_left.load();
    while (left > 0 && !allocations_left.compare_exchange_weak(left, left - 1)) {
    }
    return left == 0;
}

void* raw_block(std::size_t size, std::size_t alignment) {
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    void* block = nullptr;
    return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}

void* allocate(std::size_t size, std::size_t alignment, bool may_fail) {
    if (may_fail) {
        if (next_allocation_fails()) throw std::bad_alloc();
        ++allocations_made;
    }
    void* block = raw_block(size, alignment);
    if (!block) throw std::bad_alloc();
    ++live_blocks;
    return block;
}

void release(void* block) {
    if (!block) return;
    --live_blocks;
    std::free(block);
}

void* allocate_nothrow(std::size_t size, std::size_t alignment) noexcept {
    try {
        return allocate(size, alignment, true);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// Not inlined, so that every call goes through the symbol: a memory checker
// that replaces these symbols then replaces them everywhere at once.
__attribute__((noinline)) void* operator new(std::size_t size) { return allocate(size, 0, true); }
__attribute__((noinline)) void* operator new[](std::size_t size) { return allocate(size, 0, true); }
__attribute__((noinline)) void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment), true);
}
__attribute__((noinline)) void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment), true);
}
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_nothrow(size, 0);
}
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_nothrow(size, 0);
}
__attribute__((noinline)) void* operator new(std::size_t size, std::align_val_t alignment,
                                             const std::nothrow_t&) noexcept {
    return allocate_nothrow(size, static_cast<std::size_t>(alignment));
}
__attribute__((noinline)) void* operator new[](std::size_t size, std::align_val_t alignment,
                                               const std::nothrow_t&) noexcept {
    return allocate_nothrow(size, static_cast<std::size_t>(alignment));
}

__attribute__((noinline)) void operator delete(void* block) noexcept { release(block); }
__attribute__((noinline)) void operator delete[](void* block) noexcept { release(block); }
__attribute__((noinline)) void operator delete(void* block, std::size_t) noexcept { release(block); }
__attribute__((noinline)) void operator delete[](void* block, std::size_t) noexcept { release(block); }
__attribute__((noinline)) void operator delete(void* block, std::align_val_t) noexcept { release(block); }
__attribute__((noinline)) void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
__attribute__((noinline)) void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
__attribute__((noinline)) void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    release(block);
}
__attribute__((noinline)) void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
__attribute__((noinline)) void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
__attribute__((noinline)) void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}
__attribute__((noinline)) void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}

namespace morvex {
namespace {

// Every shape kind, offset and not, every body type and more than one
// constraint.
Scene busy_scene() {
    MeshParameters mesh;
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Scene scene;
    insert_body(scene, "box", body_with(BoxParameters{{1, 2, 3}}));
    insert_body(scene, "flat", body_with(BoxParameters{{1, 2, 0}}, BodyType::static_, 0.0f));
    insert_body(scene, "ball", body_with(SphereParameters{0.5f}, BodyType::kinematic, 0.0f));
    insert_body(scene, "drum", body_with(CylinderParameters{{Axis::x, 1.0f, 2.0f}}, BodyType::kinematic, 2.0f));
    insert_body(scene, "pill", body_with(CapsuleParameters{{Axis::z, 0.5f, 2.0f}}));
    insert_body(scene, "rock", body_with(HullParameters{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    insert_body(scene, "ground", body_with(mesh, BodyType::static_, 0.0f));
    Body lower_ground = body_with(mesh, BodyType::static_, 0.0f);
    lower_ground.shape.transform.translation = {0, -1, 0};
    insert_body(scene, "lower ground", std::move(lower_ground));
    Body shifted = body_with(SphereParameters{1.0f});
    shifted.shape.transform.translation = {0, 0, 1};
    insert_body(scene, "shifted", std::move(shifted));
    insert_constraint(scene, "hinge", joint_between("box", "pill"));
    insert_constraint(scene, "anchor", joint_between("rock", "ground"));
    insert_constraint(scene, "spin", joint_between("drum", "drum"));
    return scene;
}

template <typename Work>
long allocations_in(Work&& work) {
    const long start = allocations_made;
    work();
    return allocations_made - start;
}

// Bullet's DNA tables, the serializer's and the loader's, are btHashMaps
// keyed by std::string. An allocation that throws while one grows loses the
// keys already copied: btAlignedObjectArray copies its elements into a larger
// block and has nothing to undo a copy that throws. The strings are operator
// new's, which the list of Bullet's blocks does not hold; never more than
// half of Bullet's DNA types (under 128).
constexpr long MOST_KEYS_LOST = 64;

// The calls to write_bullet below tell the serializer constructor's
// allocations apart by counting what each step of write_bullet makes: the
// world objects (the serializer last), building the world, then serializing
// and the output.
struct Steps {
    long before_serializer = 0;
    long world_objects = 0;
    long built = 0;
    long total = 0;

    bool outside_serializer_constructor(long allocation) const {
        return allocation < before_serializer || allocation >= world_objects;
    }
};

Steps steps_of(const Scene& scene) {
    Steps steps;
    steps.world_objects = allocations_in([] {
        BulletAllocations allocations;
        WorldObjects objects;
        create_world_objects(objects);
    });
    steps.before_serializer = steps.world_objects - allocations_in([] {
        BulletAllocations allocations;
        btDefaultSerializer serializer;
    });
    steps.built = allocations_in([&scene] {
        BulletAllocations allocations;
        WorldObjects objects;
        create_world_objects(objects);
        WorldBuilder builder(*objects.world, *objects.serializer);
        std::string error;
        build_world(builder, scene, error);
    });
    steps.total = allocations_in([&scene] {
        std::vector<char> bytes;
        std::string error;
        write_bullet(scene, bytes, error);
    });
    return steps;
}

// A memory checker such as valgrind puts its own functions in place of the
// ones above; then nothing here can count or fail an allocation.
bool allocation_functions_in_place() {
    const long before = allocations_made;
    ::operator delete(::operator new(1));
    return allocations_made == before + 1;
}

enum class Outcome { written, refused, out_of_memory };

// One write_bullet call into an empty vector, with the allocator armed to
// fail after `allowed` allocations.
Outcome write_with(const Scene& scene, long allowed) {
    std::vector<char> bytes;
    std::string error;
    allocations_left = allowed;
    Outcome outcome = Outcome::out_of_memory;
    try {
        outcome = write_bullet(scene, bytes, error) ? Outcome::written : Outcome::refused;
    } catch (const std::bad_alloc&) {
    }
    allocations_left = -1;
    return outcome;
}

// Once armed, the allocator fails every allocation from the given one on,
// Bullet's among them, so a cleanup that allocated would throw out of a
// destructor and terminate. The blocks Bullet's constructors lose when they
// throw are freed with the rest; in the serializer's, all but type keys.
TEST(WriterAllocationFailure, EveryFailurePropagatesAndFreesAllButTypeKeys) {
    if (!allocation_functions_in_place()) GTEST_SKIP() << "operator new is replaced by the memory checker";
    const Scene scene = busy_scene();
    const Steps steps = steps_of(scene);
    ASSERT_GT(steps.before_serializer, 0);
    ASSERT_GT(steps.built, steps.world_objects);
    ASSERT_GT(steps.total, steps.built);
    for (long allowed = 0; allowed < steps.total; ++allowed) {
        const long before = live_blocks;
        ASSERT_EQ(write_with(scene, allowed), Outcome::out_of_memory) << allowed;
        if (steps.outside_serializer_constructor(allowed)) {
            ASSERT_EQ(live_blocks, before) << "after failing allocation " << allowed;
        } else {
            ASSERT_LE(live_blocks - before, MOST_KEYS_LOST) << "after failing allocation " << allowed;
        }
    }
    const long before = live_blocks;
    EXPECT_EQ(write_with(scene, steps.total), Outcome::written);
    EXPECT_EQ(live_blocks, before);
}

using Data = std::vector<unsigned char>;

Data fixture_data(const std::string& name) {
    std::ifstream file(std::string(MORVEX_FIXTURE_DIR) + "/" + name + ".bullet", std::ios::binary);
    return Data{std::istreambuf_iterator<char>(file), {}};
}

// One read_bullet call into an empty Scene, with the allocator armed to fail
// after `allowed` allocations.
Outcome read_with(const Data& data, long allowed) {
    Scene scene;
    std::string error;
    allocations_left = allowed;
    Outcome outcome = Outcome::out_of_memory;
    try {
        outcome = read_bullet(data.data(), data.size(), scene, error) ? Outcome::written : Outcome::refused;
    } catch (const std::bad_alloc&) {
    }
    allocations_left = -1;
    return outcome;
}

// Valid data that runs out of memory is never refused as data that cannot be
// read: files in this build's layout and in the others, which the loader
// converts record by record. Everything but the type keys of the loader's DNA
// tables is freed.
TEST(ReaderAllocationFailure, EveryFailurePropagatesAndFreesAllButTypeKeys) {
    if (!allocation_functions_in_place()) GTEST_SKIP() << "operator new is replaced by the memory checker";
    for (const char* name : {"all_shapes", "all_shapes_4_byte_pointers", "all_shapes_big_endian",
                             "compound_nested_big_endian_4_byte_pointers"}) {
        SCOPED_TRACE(name);
        const Data data = fixture_data(name);
        ASSERT_FALSE(data.empty()) << "missing fixture";
        // The first read of a layout makes what later reads reuse.
        read_with(data, -1);
        const long total = allocations_in([&data] { read_with(data, -1); });
        ASSERT_GT(total, 0);
        for (long allowed = 0; allowed < total; ++allowed) {
            const long before = live_blocks;
            ASSERT_EQ(read_with(data, allowed), Outcome::out_of_memory) << allowed;
            ASSERT_LE(live_blocks - before, MOST_KEYS_LOST) << "after failing allocation " << allowed;
        }
        const long before = live_blocks;
        EXPECT_EQ(read_with(data, total), Outcome::written);
        EXPECT_EQ(live_blocks, before);
    }
}

}  // namespace
}  // namespace morvex

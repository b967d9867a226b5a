// The benchmark's floors: the Bullet work of each conversion done by Bullet
// alone, loaded by bench.py through ctypes. The writers build the benchmark's
// scenes from their parameters the way the module builds them from a
// document (same objects, names and insertion order), in Bullet's default
// setup, so the bytes they return must equal the module's without its axis
// trailer. Each function returns the seconds its Bullet work took, or a
// negative number when Bullet failed.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <BulletFileLoader/btBulletFile.h>
#include <BulletWorldImporter/btBulletWorldImporter.h>
#include <btBulletDynamicsCommon.h>

#include "bullet_writing/full_precision_bvh.h"

namespace {

using Clock = std::chrono::steady_clock;

// The grid of bench_scenes.py: ROW boxes per row, SPACING apart, so that each
// box overlaps its neighbours. Every coordinate is exact in float.
constexpr int ROW = 300;
constexpr float SPACING = 0.875f;
constexpr long long STRIDE = 7919;
constexpr float BOX_EXTENT = 1.0f;
constexpr float FRICTION = 0.5f;
// Beyond this many triangles the quantized BVH cannot index every triangle.
constexpr long long QUANTIZED_TRIANGLE_LIMIT = 1LL << 21;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Gravity along the scene's down axis, as the module writes it: the
// benchmark's scenes are in the default coordinate system, Y up.
const btVector3 SCENE_GRAVITY(0.0f, -10.0f, 0.0f);

// Bullet's default setup with the scenes' gravity. Destroyed in reverse
// order: the world before what it uses.
struct DefaultWorld {
    std::unique_ptr<btDbvtBroadphase> broadphase = std::make_unique<btDbvtBroadphase>();
    std::unique_ptr<btDefaultCollisionConfiguration> configuration =
        std::make_unique<btDefaultCollisionConfiguration>();
    std::unique_ptr<btCollisionDispatcher> dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver =
        std::make_unique<btSequentialImpulseConstraintSolver>();
    std::unique_ptr<btDiscreteDynamicsWorld> world = std::make_unique<btDiscreteDynamicsWorld>(
        dispatcher.get(), broadphase.get(), solver.get(), configuration.get());

    DefaultWorld() { world->setGravity(SCENE_GRAVITY); }
};

// The world's destructor cleans each proxy out of the pair cache by scanning
// every pair, which is quadratic; with the pairs removed first it is linear.
struct EveryPair : btOverlapCallback {
    bool processOverlap(btBroadphasePair&) override { return true; }
};

void drop_pairs(DefaultWorld& objects) {
    EveryPair every_pair;
    objects.broadphase->getOverlappingPairCache()->processAllOverlappingPairs(&every_pair,
                                                                              objects.dispatcher.get());
}

// Serializes the world into a malloc'ed copy the caller frees with floor_free.
long long serialize_world(btDiscreteDynamicsWorld& world, btDefaultSerializer& serializer, char** data) {
    world.serialize(&serializer);
    const auto size = static_cast<std::size_t>(serializer.getCurrentBufferSize());
    *data = static_cast<char*>(std::malloc(size));
    if (*data == nullptr) return -1;
    std::memcpy(*data, serializer.getBufferPointer(), size);
    return static_cast<long long>(size);
}

btVector3 cell_position(int cell) {
    return btVector3(SPACING * static_cast<float>(cell % ROW), SPACING * static_cast<float>(cell / ROW), 0.0f);
}

std::string numbered(const char* prefix, int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%07d", prefix, i);
    return text;
}

struct ChainLayout {
    std::vector<btTransform> placements;
    std::vector<btTransform> joints;
    std::vector<std::string> body_names;
    std::vector<std::string> constraint_names;
};

ChainLayout chain_layout(int count, bool shuffled, bool colocated) {
    ChainLayout layout;
    for (int i = 0; i < count; ++i) {
        const int cell = shuffled ? static_cast<int>(i * STRIDE % count) : i;
        const btVector3 origin = colocated ? btVector3(0.0f, 0.0f, 0.0f) : cell_position(cell);
        const btVector3 joint = colocated ? origin : origin + btVector3(SPACING * 0.5f, 0.0f, 0.0f);
        layout.placements.emplace_back(btMatrix3x3::getIdentity(), origin);
        if (i + 1 < count) layout.joints.emplace_back(btMatrix3x3::getIdentity(), joint);
        layout.body_names.push_back(numbered("box", i));
        if (i + 1 < count) layout.constraint_names.push_back(numbered("link", i));
    }
    return layout;
}

// Destroyed constraints first, then the bodies they join, then the shapes.
struct ChainObjects {
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btGeneric6DofConstraint>> constraints;
};

void add_boxes(const ChainLayout& layout, btDiscreteDynamicsWorld& world, btDefaultSerializer& serializer,
               ChainObjects& chain) {
    const btScalar half = BOX_EXTENT * 0.5f;
    for (std::size_t i = 0; i < layout.placements.size(); ++i) {
        chain.shapes.push_back(std::make_unique<btBoxShape>(btVector3(half, half, half)));
        btBoxShape& shape = *chain.shapes.back();
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        shape.calculateLocalInertia(1.0f, inertia);
        chain.bodies.push_back(std::make_unique<btRigidBody>(1.0f, nullptr, &shape, inertia));
        btRigidBody& body = *chain.bodies.back();
        body.setWorldTransform(layout.placements[i]);
        body.setInterpolationWorldTransform(layout.placements[i]);
        body.setFriction(FRICTION);
        body.setRestitution(0.0f);
        serializer.registerNameForPointer(&shape, layout.body_names[i].c_str());
        serializer.registerNameForPointer(&body, layout.body_names[i].c_str());
        world.addRigidBody(&body);
    }
}

void add_links(const ChainLayout& layout, btDiscreteDynamicsWorld& world, btDefaultSerializer& serializer,
               ChainObjects& chain) {
    const btVector3 zero(0.0f, 0.0f, 0.0f);
    for (std::size_t i = 0; i < layout.joints.size(); ++i) {
        btRigidBody& a = *chain.bodies[i];
        btRigidBody& b = *chain.bodies[i + 1];
        const btTransform& joint = layout.joints[i];
        chain.constraints.push_back(std::make_unique<btGeneric6DofConstraint>(
            a, b, a.getWorldTransform().inverse() * joint, b.getWorldTransform().inverse() * joint, true));
        btGeneric6DofConstraint& constraint = *chain.constraints.back();
        constraint.setAngularLowerLimit(zero);
        constraint.setAngularUpperLimit(zero);
        constraint.setLinearLowerLimit(zero);
        constraint.setLinearUpperLimit(zero);
        serializer.registerNameForPointer(&constraint, layout.constraint_names[i].c_str());
        world.addConstraint(&constraint, true);
    }
}

struct MeshData {
    std::vector<btVector3> vertices;
    std::vector<unsigned> indices;
};

// bench_scenes.py's grid mesh: two triangles per cell of a square grid,
// heights in quarter steps.
MeshData grid_mesh(long long triangles) {
    const long long cells = (triangles + 1) / 2;
    const long long width = static_cast<long long>(std::ceil(std::sqrt(static_cast<double>(cells))));
    const long long height = (cells + width - 1) / width;
    MeshData mesh;
    mesh.vertices.reserve(static_cast<std::size_t>((width + 1) * (height + 1)));
    for (long long j = 0; j <= height; ++j)
        for (long long i = 0; i <= width; ++i)
            mesh.vertices.emplace_back(0.5f * static_cast<float>(i), 0.5f * static_cast<float>(j),
                                       0.25f * static_cast<float>((i * 7 + j * 3) % 5));
    mesh.indices.reserve(static_cast<std::size_t>(3 * triangles));
    for (long long cell = 0; cell < cells; ++cell) {
        const auto corner = static_cast<unsigned>(cell / width * (width + 1) + cell % width);
        const auto above = static_cast<unsigned>(corner + width + 1);
        const unsigned first[3] = {corner, corner + 1, above + 1};
        mesh.indices.insert(mesh.indices.end(), first, first + 3);
        if (2 * cell + 1 < triangles) {
            const unsigned second[3] = {corner, above + 1, above};
            mesh.indices.insert(mesh.indices.end(), second, second + 3);
        }
    }
    return mesh;
}

template <typename Handles>
double walk(const Handles& handles, double (*value)(const char*)) {
    double sum = 0.0;
    for (int i = 0; i < handles.size(); ++i) sum += value(reinterpret_cast<const char*>(handles[i]));
    return sum;
}

double body_value(const char* data) {
    const auto* body = reinterpret_cast<const btRigidBodyFloatData*>(data);
    return body->m_inverseMass + (body->m_collisionObjectData.m_name != nullptr ? 1.0 : 0.0);
}

double shape_value(const char* data) { return reinterpret_cast<const btCollisionShapeData*>(data)->m_shapeType; }

double constraint_value(const char* data) {
    return reinterpret_cast<const btTypedConstraintFloatData*>(data)->m_objectType;
}

double block_value(const char* data) { return data != nullptr ? 1.0 : 0.0; }

}  // namespace

extern "C" {

void floor_free(char* data) { std::free(data); }

// The chained-box grid: `count` dynamic boxes in name order, each joined to
// the next by a 6-dof constraint. `defer_pairs` finds no pairs at insertion
// (same bytes): the co-located scene in the default setup needs a pair for
// every two bodies, more memory than the machine has.
double floor_write_chain(int count, int shuffled, int colocated, int defer_pairs, char** data, long long* size) {
    const ChainLayout layout = chain_layout(count, shuffled != 0, colocated != 0);
    const auto start = Clock::now();
    {
        ChainObjects chain;  // outlives the world, which refers to it
        DefaultWorld objects;
        objects.broadphase->m_deferedcollide = defer_pairs != 0;
        btDefaultSerializer serializer;
        add_boxes(layout, *objects.world, serializer, chain);
        add_links(layout, *objects.world, serializer, chain);
        *size = serialize_world(*objects.world, serializer, data);
        drop_pairs(objects);
    }
    const double seconds = seconds_since(start);
    return *size < 0 ? -1.0 : seconds;
}

// One static body "ground" with bench_scenes.py's grid mesh of `triangles`.
double floor_write_mesh(long long triangles, char** data, long long* size) {
    MeshData mesh = grid_mesh(triangles);
    const auto start = Clock::now();
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(triangles);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
    part.m_triangleIndexStride = static_cast<int>(3 * sizeof(unsigned));
    part.m_numVertices = static_cast<int>(mesh.vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices.data());
    part.m_vertexStride = static_cast<int>(sizeof(btVector3));
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    auto mesh_interface = std::make_unique<btTriangleIndexVertexArray>();
    mesh_interface->addIndexedMesh(part, PHY_INTEGER);
    const bool quantized = triangles <= QUANTIZED_TRIANGLE_LIMIT;
    auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh_interface.get(), quantized, quantized);
    // Bullet's own full-precision BVH writes memory it never set; built as
    // the module builds it, its bytes compare.
    std::unique_ptr<btOptimizedBvh> full_precision_bvh;
    if (!quantized) {
        full_precision_bvh = std::make_unique<morvex::FullPrecisionBvh>(mesh_interface.get(),
                                                                        shape->getLocalAabbMin(),
                                                                        shape->getLocalAabbMax());
        shape->setOptimizedBvh(full_precision_bvh.get());
    }
    auto body = std::make_unique<btRigidBody>(0.0f, nullptr, shape.get(), btVector3(0.0f, 0.0f, 0.0f));
    body->setFriction(FRICTION);
    body->setRestitution(0.0f);
    {
        DefaultWorld objects;
        btDefaultSerializer serializer;
        serializer.registerNameForPointer(shape.get(), "ground");
        serializer.registerNameForPointer(body.get(), "ground");
        objects.world->addRigidBody(body.get());
        *size = serialize_world(*objects.world, serializer, data);
    }
    body.reset();
    shape.reset();
    full_precision_bvh.reset();
    mesh_interface.reset();
    const double seconds = seconds_since(start);
    return *size < 0 ? -1.0 : seconds;
}

// Bullet's parse of a private copy (the loader writes into its buffer) and a
// walk of every list it fills. `bodies` receives the number of rigid bodies.
double floor_parse(const char* data, long long size, long long* bodies) {
    const auto start = Clock::now();
    std::vector<char> buffer(data, data + size);
    bParse::btBulletFile file(buffer.data(), static_cast<int>(size));
    file.parse(0);
    if (!file.ok()) return -1.0;
    const double sum = walk(file.m_rigidBodies, body_value) + walk(file.m_collisionObjects, block_value) +
                       walk(file.m_collisionShapes, shape_value) + walk(file.m_constraints, constraint_value) +
                       walk(file.m_bvhs, block_value) + walk(file.m_triangleInfoMaps, block_value) +
                       walk(file.m_dynamicsWorldInfo, block_value);
    *bodies = std::isnan(sum) ? -1 : file.m_rigidBodies.size();
    return seconds_since(start);
}

// btBulletWorldImporter loading a private copy into a world of Bullet's
// default setup. The world and the importer are never deleted: taking the
// objects out again costs Bullet time quadratic in the bodies (each removal
// searches the world's arrays from the front), which loading does not need.
// Call it only in a process that exits soon after.
double floor_import(const char* data, long long size, long long* bodies) {
    auto* objects = new DefaultWorld;
    auto* importer = new btBulletWorldImporter(objects->world.get());
    const auto start = Clock::now();
    std::vector<char> buffer(data, data + size);
    if (!importer->loadFileFromMemory(buffer.data(), static_cast<int>(size))) return -1.0;
    *bodies = importer->getNumRigidBodies();
    return seconds_since(start);
}

}  // extern "C"

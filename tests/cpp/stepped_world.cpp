// Loads a .bullet file, axis trailer and all, with Bullet's own
// btBulletWorldImporter into a world of Bullet's default setup, as an engine
// would, steps it at 60 Hz for the seconds given and prints what it became:
//   gravity X Y Z
//   NAME X Y Z LOW_X LOW_Y LOW_Z   (each rigid body's position and the low
//                                   corner of its bounding box, in the
//                                   importer's order)
// With a third argument `poses`, each rigid body's line holds what a second
// engine is compared with instead:
//   NAME X Y Z QX QY QZ QW MASS IX IY IZ   (position, rotation, mass and
//                                           local inertia)
// Usage: stepped_world FILE SECONDS [poses]. Exit status 1 when the file does not load.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <BulletWorldImporter/btBulletWorldImporter.h>
#include <btBulletDynamicsCommon.h>

#include "world/simulated_world.h"

namespace {

constexpr btScalar STEP = btScalar(1) / 60;

void print_vectors(const char* name, const btVector3& first, const btVector3& second) {
    std::printf("%s %.9g %.9g %.9g %.9g %.9g %.9g\n", name, first.x(), first.y(), first.z(), second.x(), second.y(),
                second.z());
}

void print_pose(const char* name, const btRigidBody& body) {
    const btVector3& position = body.getWorldTransform().getOrigin();
    const btQuaternion rotation = body.getWorldTransform().getRotation();
    const btScalar inverse_mass = body.getInvMass();
    const btVector3 inverse_inertia = body.getInvInertiaDiagLocal();
    const auto inverted = [](btScalar value) { return value == 0 ? btScalar(0) : 1 / value; };
    std::printf("%s %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", name, position.x(), position.y(),
                position.z(), rotation.x(), rotation.y(), rotation.z(), rotation.w(), inverted(inverse_mass),
                inverted(inverse_inertia.x()), inverted(inverse_inertia.y()), inverted(inverse_inertia.z()));
}

}  // namespace

int main(int argc, char** argv) {
    const bool poses = argc == 4 && std::strcmp(argv[3], "poses") == 0;
    if (argc != 3 && !poses) {
        std::fprintf(stderr, "usage: %s FILE SECONDS [poses]\n", argv[0]);
        return 2;
    }
    morvex::DefaultWorld objects;
    btBulletWorldImporter importer(&objects.world);
    if (!importer.loadFile(argv[1])) {
        std::fprintf(stderr, "%s: not loaded\n", argv[1]);
        return 1;
    }
    const int steps = static_cast<int>(std::atof(argv[2]) / STEP + 0.5);
    for (int i = 0; i < steps; ++i) objects.world.stepSimulation(STEP, 1, STEP);
    const btVector3 gravity = objects.world.getGravity();
    std::printf("gravity %.9g %.9g %.9g\n", gravity.x(), gravity.y(), gravity.z());
    for (int i = 0; i < importer.getNumRigidBodies(); ++i) {
        const auto* body = static_cast<const btRigidBody*>(importer.getRigidBodyByIndex(i));
        const char* name = importer.getNameForPointer(body);
        if (poses) {
            print_pose(name ? name : "-", *body);
            continue;
        }
        btVector3 low, high;
        body->getAabb(low, high);
        print_vectors(name ? name : "-", body->getWorldTransform().getOrigin(), low);
    }
    importer.deleteAllData();
    return 0;
}

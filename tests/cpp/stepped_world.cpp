// Loads a .bullet file, axis trailer and all, with Bullet's own
// btBulletWorldImporter into a world of Bullet's default setup, as an engine
// would, steps it at 60 Hz for the seconds given and prints what it became:
//   gravity X Y Z
//   NAME X Y Z LOW_X LOW_Y LOW_Z   (each rigid body's position and the low
//                                   corner of its bounding box, in the
//                                   importer's order)
// Usage: stepped_world FILE SECONDS. Exit status 1 when the file does not load.
#include <cstdio>
#include <cstdlib>

#include <BulletWorldImporter/btBulletWorldImporter.h>
#include <btBulletDynamicsCommon.h>

#include "world/simulated_world.h"

namespace {

constexpr btScalar STEP = btScalar(1) / 60;

void print_vectors(const char* name, const btVector3& first, const btVector3& second) {
    std::printf("%s %.9g %.9g %.9g %.9g %.9g %.9g\n", name, first.x(), first.y(), first.z(), second.x(), second.y(),
                second.z());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE SECONDS\n", argv[0]);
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
        btVector3 low, high;
        body->getAabb(low, high);
        print_vectors(name ? name : "-", body->getWorldTransform().getOrigin(), low);
    }
    importer.deleteAllData();
    return 0;
}

// The Python-free core run from 8 threads at once, both directions, on
// different scenes: every thread's bytes must equal those of a run on one
// thread. Built with ThreadSanitizer by `make tsan`, with the Bullet sources
// compiled in, so a race in our code or in Bullet's makes it fail.
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bullet_reading/bullet_reader.h"
#include "bullet_writing/bullet_writer.h"
#include "scene/format_text.h"
#include "scene_parts.h"

namespace morvex {
namespace {

constexpr int THREADS = 8;
constexpr int ROUNDS = 3;

using Bytes = std::vector<char>;

Body placed_body(ShapeParameters parameters, BodyType type, float mass, float x) {
    Body body = body_with(std::move(parameters), type, mass);
    body.transform.translation = {x, 0.0f, 0.0f};
    return body;
}

Body dynamic_body(ShapeParameters parameters, float x) {
    return placed_body(std::move(parameters), BodyType::dynamic, 1.0f, x);
}

Constraint joint(const std::string& a, const std::string& b, float x) {
    Transform frame;
    frame.translation = {x, 0.0f, 0.0f};
    Constraint constraint = joint_between(a, b, frame);
    constraint.angular_limits.upper = {30.0f, 0.0f, 45.0f};
    return constraint;
}

// Boxes in a row, each joined to the next.
Scene chained_boxes(int count) {
    Scene scene;
    for (int i = 0; i < count; ++i)
        insert_body(scene, format_text("box%04d", i), dynamic_body(BoxParameters{{1, 1, 1}}, 0.9f * float(i)));
    for (int i = 0; i + 1 < count; ++i)
        insert_constraint(scene, format_text("link%04d", i),
                          joint(format_text("box%04d", i), format_text("box%04d", i + 1), 0.9f * float(i) + 0.45f));
    return scene;
}

// Every kind of shape, an offset one among them, and every body type.
Scene every_shape() {
    Scene scene;
    insert_body(scene, "box", dynamic_body(BoxParameters{{1, 2, 3}}, 0));
    insert_body(scene, "flat", placed_body(BoxParameters{{1, 2, 0}}, BodyType::static_, 0.0f, 1));
    insert_body(scene, "ball", placed_body(SphereParameters{0.5f}, BodyType::kinematic, 0.0f, 2));
    insert_body(scene, "drum", dynamic_body(CylinderParameters{{Axis::x, 1.0f, 2.0f}}, 3));
    insert_body(scene, "pill", dynamic_body(CapsuleParameters{{Axis::z, 0.5f, 2.0f}}, 4));
    insert_body(scene, "rock", dynamic_body(HullParameters{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 5));
    Body shifted = dynamic_body(SphereParameters{1.0f}, 6);
    shifted.shape.transform.translation = {0, 0, 1};
    insert_body(scene, "shifted", std::move(shifted));
    insert_constraint(scene, "hinge", joint("box", "pill", 2));
    insert_constraint(scene, "spin", joint("drum", "rock", 4));
    scene.coordinate_system = {AxisDirection::forward, AxisDirection::right, AxisDirection::up};
    return scene;
}

Scene ground_mesh(int side) {
    Scene scene;
    insert_body(scene, "ground", placed_body(grid_mesh(side), BodyType::static_, 0.0f, 0));
    return scene;
}

// The bytes of a scene, and the bytes written again from what reading them gave.
struct Conversion {
    Bytes written;
    Bytes rewritten;
};

bool convert(const Scene& scene, Conversion& conversion, std::string& error) {
    Scene read_back;
    return write_bullet(scene, conversion.written, error) &&
           read_bullet(reinterpret_cast<const unsigned char*>(conversion.written.data()), conversion.written.size(),
                       read_back, error) &&
           write_bullet(read_back, conversion.rewritten, error);
}

}  // namespace
}  // namespace morvex

int main() {
    using namespace morvex;
    const std::vector<Scene> scenes = {chained_boxes(300), every_shape(), ground_mesh(40), chained_boxes(7)};
    std::vector<Conversion> expected(scenes.size());
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        std::string error;
        if (!convert(scenes[i], expected[i], error)) {
            std::fprintf(stderr, "scene %zu: %s\n", i, error.c_str());
            return 1;
        }
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < ROUNDS; ++round) {
                // Threads start on different scenes and go through all of them.
                for (std::size_t k = 0; k < scenes.size(); ++k) {
                    const std::size_t i = (static_cast<std::size_t>(t) + k) % scenes.size();
                    Conversion conversion;
                    std::string error;
                    if (!convert(scenes[i], conversion, error) || conversion.written != expected[i].written ||
                        conversion.rewritten != expected[i].rewritten) {
                        std::fprintf(stderr, "thread %d, scene %zu: differs from one thread's result %s\n", t, i,
                                     error.c_str());
                        ++mismatches;
                    }
                }
            }
        });
    for (auto& thread : threads) thread.join();
    std::printf("%d threads x %d rounds x %zu scenes, both directions: %d mismatches\n", THREADS, ROUNDS,
                scenes.size(), mismatches.load());
    return mismatches == 0 ? 0 : 1;
}

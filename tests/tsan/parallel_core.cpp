// The Python-free core run from 8 threads at once, both directions, on
// different scenes: every thread's bytes must equal those of a run on one
// thread. Built with ThreadSanitizer by `make tsan`, with the Bullet sources
// compiled in, so a race in our code or in Bullet's makes it fail.
#include <algorithm>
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
// ThreadSanitizer sees a race only in some runs: each trial starts fresh threads.
constexpr int TRIALS = 6;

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

// Bytes whose layout description (Bullet's DNA) names a rigid body field
// differently from this build's, as files of other Bullet versions differ:
// the loader converts each record of such a struct field by field.
Bytes with_foreign_layout(const Scene& scene) {
    Bytes bytes;
    std::string error;
    if (!write_bullet(scene, bytes, error)) return {};
    const std::string field = "m_linearDamping";
    const auto found = std::find_end(bytes.begin(), bytes.end(), field.begin(), field.end());
    if (found != bytes.end()) found[field.size() - 1] = 'G';
    return bytes;
}

// A scene with the bytes written from it, or foreign bytes with no scene;
// and the bytes written from what reading them gives.
struct Case {
    Scene scene;
    Bytes bytes;
    Bytes rewritten;
};

bool read_bytes(const Bytes& bytes, Scene& scene, std::string& error) {
    return read_bullet(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), scene, error);
}

bool prepare(Case& input, std::string& error) {
    Scene read_back;
    if (!input.scene.bodies.empty() && !write_bullet(input.scene, input.bytes, error)) return false;
    return read_bytes(input.bytes, read_back, error) && write_bullet(read_back, input.rewritten, error);
}

// One thread's work: first it only reads, every case ROUNDS times, so that
// nothing synchronises the readers and a race between them shows; then it
// writes, the scenes and what it read, ROUNDS times, and compares with one
// thread's bytes.
int mismatches_on_thread(const std::vector<Case>& cases, std::size_t first) {
    int mismatches = 0;
    std::vector<Scene> read_back(cases.size());
    std::string error;
    for (int round = 0; round < ROUNDS; ++round)
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const std::size_t i = (first + k) % cases.size();
            read_back[i] = Scene();
            if (!read_bytes(cases[i].bytes, read_back[i], error)) ++mismatches;
        }
    for (int round = 0; round < ROUNDS; ++round)
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const std::size_t i = (first + k) % cases.size();
            Bytes written;
            if (!cases[i].scene.bodies.empty() &&
                (!write_bullet(cases[i].scene, written, error) || written != cases[i].bytes))
                ++mismatches;
            if (!write_bullet(read_back[i], written, error) || written != cases[i].rewritten) ++mismatches;
        }
    return mismatches;
}

}  // namespace
}  // namespace morvex

int main() {
    using namespace morvex;
    std::vector<Case> cases(5);
    cases[0].scene = chained_boxes(300);
    cases[1].scene = every_shape();
    cases[2].scene = ground_mesh(40);
    cases[3].scene = chained_boxes(7);
    cases[4].bytes = with_foreign_layout(chained_boxes(20));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string error;
        if (!prepare(cases[i], error)) {
            std::fprintf(stderr, "case %zu: %s\n", i, error.c_str());
            return 1;
        }
    }
    std::atomic<int> mismatches{0};
    for (int trial = 0; trial < TRIALS; ++trial) {
        std::atomic<int> waiting{THREADS};
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t)
            threads.emplace_back([&cases, &mismatches, &waiting, t] {
                // All start together, each on a different case, and go through all of them.
                --waiting;
                while (waiting.load() > 0) std::this_thread::yield();
                mismatches += mismatches_on_thread(cases, std::size_t(t));
            });
        for (auto& thread : threads) thread.join();
    }
    std::printf("%d trials of %d threads x %d rounds x %zu cases, both directions: %d mismatches\n", TRIALS,
                THREADS, ROUNDS, cases.size(), mismatches.load());
    return mismatches == 0 ? 0 : 1;
}

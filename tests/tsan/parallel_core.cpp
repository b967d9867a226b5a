// The Python-free core run from 8 threads at once, both directions, on
// different scenes, through .bullet bytes, through JSON text and through
// glTF: every thread's bytes and text must equal those of a run on one thread. Built with
// ThreadSanitizer by `make tsan`, with the Bullet sources compiled in, so a
// race in our code or in Bullet's makes it fail.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bullet_reading/bullet_reader.h"
#include "bullet_writing/bullet_writer.h"
#include "gltf/gltf_reader.h"
#include "gltf/gltf_writer.h"
#include "json_text/scene_text_reading.h"
#include "json_text/scene_text_writing.h"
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
// and the bytes written from what reading them gives. Through JSON text: the
// scene's text (or, with no scene, that of what reading the bytes gives),
// written with the case's indent, the bytes written from what reading that
// text gives, and the text of what reading the bytes gives. Through glTF:
// the GLB of what reading the bytes gives, and the GLB of what reading that
// gives.
struct Case {
    Scene scene;
    Bytes bytes;
    Bytes rewritten;
    int indent = 0;
    std::string text;
    Bytes bytes_from_text;
    std::string text_from_bytes;
    Bytes glb;
    Bytes glb_again;
};

bool read_bytes(const Bytes& bytes, Scene& scene, std::string& error) {
    return read_bullet(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), scene, error);
}

// Data in the build's own layout, as the writer writes it, is read from its
// chunks; the readers also read it through Bullet's loader.
bool load_bytes(const Bytes& bytes, Scene& scene, std::string& error) {
    ReadingOptions options;
    options.reading_path = ReadingPath::loader;
    ReadingReport report;
    return read_bullet(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), options, scene, report,
                       error);
}

bool read_text(const std::string& text, Scene& scene, std::string& error) {
    TextReadingFault fault;
    if (read_json_text(text.data(), text.size(), scene, fault) == TextReading::read) return true;
    error = fault.text;
    return false;
}

bool write_text(const Scene& scene, int indent, std::string& text, std::string& error) {
    TextBlocks blocks;
    std::string undecodable_name;
    if (!write_json_text(scene, indent, blocks, undecodable_name)) {
        error = "name not UTF-8: " + undecodable_name;
        return false;
    }
    text = joined_text(blocks);
    return true;
}

bool read_glb(const Bytes& glb, Scene& scene, std::string& error) {
    ReadingOptions options;
    ReadingReport report;
    return read_gltf(reinterpret_cast<const unsigned char*>(glb.data()), glb.size(), {}, options, scene, report, error);
}

bool write_glb(const Scene& scene, Bytes& glb, std::string& error) {
    GltfParts parts;
    return write_gltf(scene, parts, error) && make_glb(parts, glb, error);
}

bool prepare(Case& input, std::string& error) {
    Scene read_back;
    if (!input.scene.bodies.empty() && !write_bullet(input.scene, input.bytes, error)) return false;
    if (!read_bytes(input.bytes, read_back, error) || !write_bullet(read_back, input.rewritten, error) ||
        !write_text(read_back, input.indent, input.text_from_bytes, error))
        return false;
    if (input.scene.bodies.empty())
        input.text = input.text_from_bytes;
    else if (!write_text(input.scene, input.indent, input.text, error))
        return false;
    Scene read_from_text, read_from_glb;
    return read_text(input.text, read_from_text, error) && write_bullet(read_from_text, input.bytes_from_text, error) &&
           write_glb(read_back, input.glb, error) && read_glb(input.glb, read_from_glb, error) &&
           write_glb(read_from_glb, input.glb_again, error);
}

// Mismatches with one thread's run, by the way they went.
struct Mismatches {
    int bullet = 0;
    int text = 0;
    int gltf = 0;
};

// One thread's work: first it only reads, every case's bytes, text and GLB
// ROUNDS times, so that nothing synchronises the readers and a race between
// them shows; then it writes, the scenes and what it read, as bytes, as text
// and as GLB, ROUNDS times, and compares with one thread's.
Mismatches mismatches_on_thread(const std::vector<Case>& cases, std::size_t first) {
    Mismatches mismatches;
    std::vector<Scene> read_back(cases.size());
    std::vector<Scene> read_from_text(cases.size());
    std::vector<Scene> read_from_glb(cases.size());
    std::string error;
    for (int round = 0; round < ROUNDS; ++round)
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const std::size_t i = (first + k) % cases.size();
            read_back[i] = Scene();
            if (!read_bytes(cases[i].bytes, read_back[i], error)) ++mismatches.bullet;
            Scene loaded;
            if (!load_bytes(cases[i].bytes, loaded, error)) ++mismatches.bullet;
            read_from_text[i] = Scene();
            if (!read_text(cases[i].text, read_from_text[i], error)) ++mismatches.text;
            read_from_glb[i] = Scene();
            if (!read_glb(cases[i].glb, read_from_glb[i], error)) ++mismatches.gltf;
        }
    for (int round = 0; round < ROUNDS; ++round)
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const std::size_t i = (first + k) % cases.size();
            const Case& input = cases[i];
            Bytes written;
            std::string text;
            if (!input.scene.bodies.empty() &&
                (!write_bullet(input.scene, written, error) || written != input.bytes))
                ++mismatches.bullet;
            if (!write_bullet(read_back[i], written, error) || written != input.rewritten) ++mismatches.bullet;
            if (!input.scene.bodies.empty() &&
                (!write_text(input.scene, input.indent, text, error) || text != input.text))
                ++mismatches.text;
            if (!write_bullet(read_from_text[i], written, error) || written != input.bytes_from_text)
                ++mismatches.text;
            if (!write_text(read_back[i], input.indent, text, error) || text != input.text_from_bytes)
                ++mismatches.text;
            if (!write_glb(read_back[i], written, error) || written != input.glb) ++mismatches.gltf;
            if (!write_glb(read_from_glb[i], written, error) || written != input.glb_again) ++mismatches.gltf;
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
    cases[1].indent = 2;
    cases[2].scene = ground_mesh(40);
    cases[3].scene = chained_boxes(7);
    cases[3].indent = 1;
    cases[4].bytes = with_foreign_layout(chained_boxes(20));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string error;
        if (!prepare(cases[i], error)) {
            std::fprintf(stderr, "case %zu: %s\n", i, error.c_str());
            return 1;
        }
    }
    std::atomic<int> bullet_mismatches{0};
    std::atomic<int> text_mismatches{0};
    std::atomic<int> gltf_mismatches{0};
    for (int trial = 0; trial < TRIALS; ++trial) {
        std::atomic<int> waiting{THREADS};
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t)
            threads.emplace_back([&cases, &bullet_mismatches, &text_mismatches, &gltf_mismatches, &waiting, t] {
                // All start together, each on a different case, and go through all of them.
                --waiting;
                while (waiting.load() > 0) std::this_thread::yield();
                const Mismatches mismatches = mismatches_on_thread(cases, std::size_t(t));
                bullet_mismatches += mismatches.bullet;
                text_mismatches += mismatches.text;
                gltf_mismatches += mismatches.gltf;
            });
        for (auto& thread : threads) thread.join();
    }
    std::printf("%d trials of %d threads x %d rounds x %zu cases, both directions: %d mismatches\n", TRIALS,
                THREADS, ROUNDS, cases.size(), bullet_mismatches.load());
    std::printf("%d trials of %d threads x %d rounds x %zu cases, through JSON text both ways: %d mismatches\n",
                TRIALS, THREADS, ROUNDS, cases.size(), text_mismatches.load());
    std::printf("%d trials of %d threads x %d rounds x %zu cases, through glTF both ways: %d mismatches\n", TRIALS,
                THREADS, ROUNDS, cases.size(), gltf_mismatches.load());
    return bullet_mismatches == 0 && text_mismatches == 0 && gltf_mismatches == 0 ? 0 : 1;
}

// Cost of both directions on a chain of touching boxes joined by 6-dof
// constraints, laid out in rows: every box overlaps its neighbours, so the
// broadphase holds pairs for each of them. Bullet's dynamic AABB tree only
// grows by insertion in a world that is never stepped, so bodies that arrive
// in spatial order deepen it: insertion and removal there cost Bullet itself
// more per body as a row grows (one row of 16,000 boxes takes seconds).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bullet_reading/bullet_reader.h"
#include "bullet_writing/bullet_writer.h"
#include "scene/format_text.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int ROW = 300;  // boxes per row

morvex::Vec3 grid_position(int i, float x_offset) {
    return {0.9f * static_cast<float>(i % ROW) + x_offset, 0.9f * static_cast<float>(i / ROW), 0.0f};
}

morvex::Scene chained_boxes(int count) {
    morvex::Scene scene;
    for (int i = 0; i < count; ++i) {
        morvex::Body body;
        body.type = morvex::BodyType::dynamic;
        body.mass = 1.0f;
        body.transform.translation = grid_position(i, 0.0f);
        body.shape.parameters = morvex::BoxParameters{{1.0f, 1.0f, 1.0f}};
        morvex::insert_body(scene, morvex::format_text("box%07d", i), std::move(body));
    }
    for (int i = 0; i + 1 < count; ++i) {
        morvex::Constraint constraint;
        constraint.body_a_name = morvex::format_text("box%07d", i);
        constraint.body_b_name = morvex::format_text("box%07d", i + 1);
        constraint.transform.translation = grid_position(i, 0.45f);
        morvex::insert_constraint(scene, morvex::format_text("link%07d", i), std::move(constraint));
    }
    return scene;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool measure(int count) {
    const morvex::Scene scene = chained_boxes(count);
    std::vector<char> bytes;
    std::string error;
    const auto write_start = Clock::now();
    if (!morvex::write_bullet(scene, bytes, error)) {
        std::fprintf(stderr, "write_bullet: %s\n", error.c_str());
        return false;
    }
    const double write_seconds = seconds_since(write_start);
    morvex::Scene back;
    const auto read_start = Clock::now();
    if (!morvex::read_bullet(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), back, error)) {
        std::fprintf(stderr, "read_bullet: %s\n", error.c_str());
        return false;
    }
    const double read_seconds = seconds_since(read_start);
    std::printf("%8d bodies %8d constraints %10zu bytes  write %7.3f s (%5.2f us/body)  read %7.3f s (%5.2f us/body)\n",
                count, count - 1, bytes.size(), write_seconds, 1e6 * write_seconds / count, read_seconds,
                1e6 * read_seconds / count);
    return back.bodies.size() == static_cast<std::size_t>(count);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts = {1000, 10000, 100000};
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    }
    for (int count : counts)
        if (!measure(count)) return 1;
    return 0;
}

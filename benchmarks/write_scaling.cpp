// Cost of both directions on a grid of touching boxes, each joined to the
// next by a 6-dof constraint: every box overlaps its neighbours, so the
// broadphase holds pairs for each of them. Two layouts of the same cells:
// "rows", where name order is spatial order, and "shuffled", where the names
// go through the cells in a scattered order. Bullet's dynamic AABB tree only
// grows by insertion in a world that is never stepped, so bodies that arrive
// in spatial order make it deep: insertion and removal then cost Bullet
// itself more per body as the scene grows, which "shuffled" does not show.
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
// Coprime to every count below that is a product of 2s and 5s, so that
// i -> i * STRIDE mod count visits every cell once.
constexpr long long STRIDE = 7919;

enum class Layout { rows, shuffled };

morvex::Vec3 grid_position(int cell, float x_offset) {
    return {0.9f * static_cast<float>(cell % ROW) + x_offset, 0.9f * static_cast<float>(cell / ROW), 0.0f};
}

int cell_of(int i, int count, Layout layout) {
    return layout == Layout::rows ? i : static_cast<int>(i * STRIDE % count);
}

morvex::Scene chained_boxes(int count, Layout layout) {
    morvex::Scene scene;
    for (int i = 0; i < count; ++i) {
        morvex::Body body;
        body.type = morvex::BodyType::dynamic;
        body.mass = 1.0f;
        body.transform.translation = grid_position(cell_of(i, count, layout), 0.0f);
        body.shape.parameters = morvex::BoxParameters{{1.0f, 1.0f, 1.0f}};
        morvex::insert_body(scene, morvex::format_text("box%07d", i), std::move(body));
    }
    for (int i = 0; i + 1 < count; ++i) {
        morvex::Constraint constraint;
        constraint.body_a_name = morvex::format_text("box%07d", i);
        constraint.body_b_name = morvex::format_text("box%07d", i + 1);
        constraint.transform.translation = grid_position(cell_of(i, count, layout), 0.45f);
        morvex::insert_constraint(scene, morvex::format_text("link%07d", i), std::move(constraint));
    }
    return scene;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool measure(int count, Layout layout) {
    const morvex::Scene scene = chained_boxes(count, layout);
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
    std::printf("%-8s %7d bodies %7d constraints %10zu bytes  "
                "write %7.3f s (%5.2f us/body)  read %7.3f s (%5.2f us/body)\n",
                layout == Layout::rows ? "rows" : "shuffled", count, count - 1, bytes.size(), write_seconds,
                1e6 * write_seconds / count, read_seconds, 1e6 * read_seconds / count);
    return back.bodies.size() == static_cast<std::size_t>(count);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts = {1000, 10000, 100000};
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    }
    for (Layout layout : {Layout::rows, Layout::shuffled})
        for (int count : counts)
            if (!measure(count, layout)) return 1;
    return 0;
}

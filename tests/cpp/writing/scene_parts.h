// Bodies and constraints for the writing tests, with the Scene's defaults
// wherever a test does not care.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "scene/scene.h"

namespace morvex {

inline Body body_with(ShapeParameters parameters, BodyType type = BodyType::dynamic, float mass = 1.0f) {
    Body body;
    body.type = type;
    body.mass = mass;
    body.shape.parameters = std::move(parameters);
    return body;
}

// A flat square of side x side cells, two triangles each, in the z = 0 plane.
inline MeshParameters grid_mesh(int side) {
    MeshParameters mesh;
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x) mesh.vertices.push_back({float(x), float(y), 0.0f});
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const auto a = static_cast<std::uint32_t>(y * (side + 1) + x);
            mesh.indices.insert(mesh.indices.end(), {a, a + 1, a + side + 1, a + 1, a + side + 2, a + side + 1});
        }
    return mesh;
}

inline Constraint joint_between(const std::string& a, const std::string& b, Transform transform = Transform()) {
    Constraint constraint;
    constraint.body_a_name = a;
    constraint.body_b_name = b;
    constraint.transform = transform;
    return constraint;
}

}  // namespace morvex

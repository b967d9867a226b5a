// Bodies and constraints for the writing tests, with the Scene's defaults
// wherever a test does not care.
#pragma once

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

inline Constraint joint_between(const std::string& a, const std::string& b, Transform transform = Transform()) {
    Constraint constraint;
    constraint.body_a_name = a;
    constraint.body_b_name = b;
    constraint.transform = transform;
    return constraint;
}

}  // namespace morvex

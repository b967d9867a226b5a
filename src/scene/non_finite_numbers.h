// NaN and infinite numbers in a Scene, found by their document path
// ("/bodies/rock/shape/points/2/2"). Bullet computes with them as with any
// number and gives plainly wrong results, so writing refuses them; reading
// Bullet data keeps them and reports where they are.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "scene/scene.h"

namespace morvex {

constexpr const char NOT_FINITE_NUMBER[] = "not a finite number";

struct NonFiniteNumbers {
    std::size_t count = 0;
    std::vector<std::string> paths;  // the first ones, in document order
};

// How a number is judged: as it is, or as the float32 it becomes in the
// Bullet data written (1e39 is infinite there).
enum class Precision { as_held, float32 };

// One pass in the order the document lists them: bodies by name, then
// constraints, each in the order of its keys. Every such number is counted;
// a path is made only for the first `kept_paths` of them. Returns whether
// every number is finite.
bool find_non_finite(const Scene& scene, Precision precision, std::size_t kept_paths, NonFiniteNumbers& found);
bool find_non_finite(const std::string& name, const Body& body, Precision precision, std::size_t kept_paths,
                     NonFiniteNumbers& found);
bool find_non_finite(const std::string& name, const Constraint& constraint, Precision precision,
                     std::size_t kept_paths, NonFiniteNumbers& found);

// For writing: false with "PATH: not a finite number" for the first number
// that is not finite as a float32.
bool check_finite(const Scene& scene, std::string& error);

}  // namespace morvex

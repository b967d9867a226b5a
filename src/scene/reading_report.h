// What a reading of Bullet data left out of the Scene, or kept under a new
// name: counts per kind, with the first few names, so the caller can say
// what the document lacks.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "scene/non_finite_numbers.h"
#include "scene/scene.h"

namespace morvex {

// The kinds, as the report names them.
constexpr const char* LEFT_OUT_SOFT_BODIES = "soft bodies";
constexpr const char* LEFT_OUT_MULTIBODIES = "multibodies";
constexpr const char* LEFT_OUT_BODY_NAMES = "bodies of a name used before";
constexpr const char* LEFT_OUT_CONSTRAINT_NAMES = "constraints of a name used before";
constexpr const char* LEFT_OUT_CONSTRAINT_KINDS = "constraints of other kinds";
constexpr const char* LEFT_OUT_COMPOUNDS = "bodies with compounds of other than one shape";
constexpr const char* LEFT_OUT_SHAPE_KINDS = "bodies with shapes of other kinds";
constexpr const char* LEFT_OUT_JOINED = "constraints on bodies left out";
constexpr const char* LEFT_OUT_COLLISION_OBJECTS = "collision objects";
// Not left out: physics-02 keeps a later element of a name under a new one.
constexpr const char* RENAMED_BODIES = "bodies renamed";
constexpr const char* RENAMED_CONSTRAINTS = "constraints renamed";

constexpr std::size_t REPORTED_NAMES = 5;

// What the report calls the numbers that are NaN or infinite: kept as they
// are, with the paths of the first REPORTED_NAMES.
constexpr const char* KEPT_NON_FINITE = "numbers that are not finite";

struct LeftOut {
    std::size_t count = 0;
    std::vector<std::string> names;  // the first REPORTED_NAMES
};

struct ReadingReport {
    std::map<std::string, LeftOut> left_out;  // only kinds of which something was left out
    NonFiniteNumbers non_finite;
    // Why data that cannot be parsed was refused: which rule, where.
    std::string refusal;
};

void count_left_out(ReadingReport& report, const char* kind, std::size_t count);
void add_left_out(ReadingReport& report, const char* kind, const std::string& name);

// Data in this build's own layout is read straight from its chunks, other
// data through Bullet's loader.
enum class ReadingPath { chosen, loader, native };

struct ReadingOptions {
    // Bodies and constraints the Scene cannot hold are left out and reported
    // rather than failing the reading.
    bool skip_unsupported = false;
    // A glTF file without physics is an empty scene rather than an error.
    bool allow_empty = false;
    // physics-02 keeps the file's order and world record, and renames rather
    // than leaves out a later element of a name.
    DocumentSchema schema = DocumentSchema::physics_01;
    // A constraint of a kind the document has no form for is named by Bullet's
    // class in its message; the converter's own convert_to_json keeps its
    // message as it has always been.
    bool constraint_class_in_messages = false;
    // Tests force one way of reading Bullet data: through Bullet's loader, or
    // straight from the chunks, which refuses data of any other layout.
    ReadingPath reading_path = ReadingPath::chosen;
};

}  // namespace morvex

#include "scene/enum_names.h"

namespace morvex {
namespace {

template <typename Enum>
struct NameEntry {
    // Points to a string literal, so a name handed out by to_name stays valid for the whole run.
    const char* name;
    Enum value;
};

constexpr NameEntry<AxisDirection> AXIS_DIRECTION_NAMES[] = {
    {"up", AxisDirection::up},
    {"right", AxisDirection::right},
    {"forward", AxisDirection::forward},
    {"backward", AxisDirection::backward},
};
constexpr NameEntry<Axis> AXIS_NAMES[] = {{"x", Axis::x}, {"y", Axis::y}, {"z", Axis::z}};
constexpr NameEntry<BodyType> BODY_TYPE_NAMES[] = {
    {"static", BodyType::static_},
    {"dynamic", BodyType::dynamic},
    {"kinematic", BodyType::kinematic},
};
constexpr NameEntry<ShapeType> SHAPE_TYPE_NAMES[] = {
    {"box", ShapeType::box},         {"sphere", ShapeType::sphere}, {"cylinder", ShapeType::cylinder},
    {"capsule", ShapeType::capsule}, {"hull", ShapeType::hull},     {"mesh", ShapeType::mesh},
    {"cone", ShapeType::cone},       {"multi_sphere", ShapeType::multi_sphere}, {"plane", ShapeType::plane},
    {"compound", ShapeType::compound},
};

constexpr NameEntry<ConstraintType> CONSTRAINT_TYPE_NAMES[] = {
    {"6dof", ConstraintType::six_dof},         {"hinge", ConstraintType::hinge},
    {"point2point", ConstraintType::point2point}, {"slider", ConstraintType::slider},
    {"cone_twist", ConstraintType::cone_twist}, {"6dof_spring", ConstraintType::six_dof_spring},
    {"6dof_spring2", ConstraintType::six_dof_spring2}, {"fixed", ConstraintType::fixed},
    {"gear", ConstraintType::gear},
};

template <typename Enum, std::size_t N>
const char* name_in(const NameEntry<Enum> (&table)[N], Enum value) {
    for (const auto& entry : table)
        if (entry.value == value) return entry.name;
    return nullptr;
}

// Without a match, value keeps what the caller had in it.
template <typename Enum, std::size_t N>
bool value_in(const NameEntry<Enum> (&table)[N], std::string_view text, Enum& value) {
    for (const auto& entry : table) {
        // The comparison includes the length of the text, so "box" followed by a NUL has four
        // characters and does not match "box".
        if (text == entry.name) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

}  // namespace

const char* to_name(AxisDirection value) { return name_in(AXIS_DIRECTION_NAMES, value); }
const char* to_name(Axis value) { return name_in(AXIS_NAMES, value); }
const char* to_name(BodyType value) { return name_in(BODY_TYPE_NAMES, value); }
const char* to_name(ShapeType value) { return name_in(SHAPE_TYPE_NAMES, value); }
const char* to_name(ConstraintType value) { return name_in(CONSTRAINT_TYPE_NAMES, value); }

bool from_name(std::string_view text, AxisDirection& value) { return value_in(AXIS_DIRECTION_NAMES, text, value); }
bool from_name(std::string_view text, Axis& value) { return value_in(AXIS_NAMES, text, value); }
bool from_name(std::string_view text, BodyType& value) { return value_in(BODY_TYPE_NAMES, text, value); }
bool from_name(std::string_view text, ShapeType& value) { return value_in(SHAPE_TYPE_NAMES, text, value); }
bool from_name(std::string_view text, ConstraintType& value) { return value_in(CONSTRAINT_TYPE_NAMES, text, value); }

}  // namespace morvex

// The messages of the glTF conversions, in the converter's style: the body
// or node they concern first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/scene.h"

namespace morvex {

constexpr const char NOT_FINITE_MESSAGE[] = "Values that are NaN or infinite cannot be written to glTF";
constexpr const char NO_PHYSICS_MESSAGE[] = "no rigid bodies: the file uses no KHR_physics_rigid_bodies";

std::string box_not_writable_message(const std::string& body, const Vec3& extents);
std::string radius_not_writable_message(const std::string& body, const char* shape, double radius);
std::string axial_not_writable_message(const std::string& body, const char* shape, double radius, double length);
std::string empty_shape_message(const std::string& body, const char* shape, const char* parts);
std::string shapeless_body_message(const std::string& body);
std::string filter_kept_in_extras_message(const std::string& body, std::int32_t group);
std::string joint_without_body_message(const std::string& constraint);

std::string document_limit_message(std::size_t limit);

// "Node 'NAME' (#N): WHAT"
std::string node_message(const std::string& node_name, std::size_t index, const std::string& what);

}  // namespace morvex

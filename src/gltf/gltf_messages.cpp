#include "gltf/gltf_messages.h"

#include "scene/enum_names.h"
#include "scene/format_text.h"

namespace morvex {

std::string box_not_writable_message(const std::string& body, const Vec3& extents) {
    return format_text("Body '%s': a box with extents %g, %g, %g cannot be written to glTF", body.c_str(), extents.x,
                       extents.y, extents.z);
}

std::string radius_not_writable_message(const std::string& body, const char* shape, double radius) {
    return format_text("Body '%s': a %s with radius %g cannot be written to glTF", body.c_str(), shape, radius);
}

std::string axial_not_writable_message(const std::string& body, const char* shape, double radius, double length) {
    return format_text("Body '%s': a %s with radius %g and length %g cannot be written to glTF", body.c_str(), shape,
                       radius, length);
}

std::string empty_shape_message(const std::string& body, const char* shape, const char* parts) {
    return format_text("Body '%s': a %s without %s cannot be written to glTF", body.c_str(), shape, parts);
}

std::string shapeless_body_message(const std::string& body) {
    return format_text("Body '%s' has no shape, which glTF cannot write", body.c_str());
}

std::string filter_kept_in_extras_message(const std::string& body, std::int32_t group) {
    return format_text("Body '%s': its collision filter group %d has several bits or none, which glTF's collision "
                       "systems cannot say (Bullet collides on any shared bit): the filter is kept in extras only",
                       body.c_str(), static_cast<int>(group));
}

std::string joint_without_body_message(const std::string& constraint) {
    return format_text("Constraint '%s' joins a body the scene does not have", constraint.c_str());
}

std::string document_limit_message(std::size_t limit) {
    return format_text("The document would take more than %zu bytes, the limit for this file (by default 64 times "
                       "the file's bytes and 64 MB)", limit);
}

// The index tells apart nodes that share a name or have none: an unnamed node 7 gives "Node ''
// (#7): ...".
std::string node_message(const std::string& node_name, std::size_t index, const std::string& what) {
    return format_text("Node '%s' (#%zu): %s", node_name.c_str(), index, what.c_str());
}

}  // namespace morvex

#include "scene/document_size.h"

#include <variant>

namespace morvex {

std::size_t document_bytes(const std::string& name, const Body& body) {
    std::size_t points = 0, indices = 0;
    if (const auto* hull = std::get_if<HullParameters>(&body.shape.parameters)) points = hull->points.size();
    if (const auto* mesh = std::get_if<MeshParameters>(&body.shape.parameters)) {
        points = mesh->vertices.size();
        indices = mesh->indices.size();
    }
    return DOCUMENT_ELEMENT_BYTES + name.size() + points * DOCUMENT_POINT_BYTES + indices * DOCUMENT_INDEX_BYTES;
}

std::size_t document_bytes(const std::string& name, const Constraint& constraint) {
    return DOCUMENT_ELEMENT_BYTES + name.size() + constraint.body_a_name.size() + constraint.body_b_name.size();
}

}  // namespace morvex

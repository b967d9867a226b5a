#include "document/document_writer.h"

#include <cmath>
#include <variant>

#include "document/value_writing.h"

namespace morvex {
namespace {

// A shape placement this close to the identity is left out, and reads back
// as the exact identity.
constexpr double IDENTITY_TOLERANCE = 0.0001;

// NaN never counts as a difference.
bool differs(float value, float identity_value) {
    return static_cast<double>(std::fabs(value - identity_value)) > IDENTITY_TOLERANCE;
}

bool differs(const Vec3& value, const Vec3& identity_value) {
    return differs(value.x, identity_value.x) || differs(value.y, identity_value.y) ||
           differs(value.z, identity_value.z);
}

bool is_near_identity(const Transform& transform) {
    const Transform identity;
    if (differs(transform.translation, identity.translation)) return false;
    for (int row = 0; row < 3; ++row)
        if (differs(transform.basis[row], identity.basis[row])) return false;
    return true;
}

// Makes a dict, fills it with the element's step and puts it under the key.
template <typename Element>
bool set_element(PyObject* parent, const char* key, const Element& element,
                 bool (*write_element)(const Element&, PyObject*)) {
    PyRef child(PyDict_New());
    if (!child || !write_element(element, child.get())) return false;
    return set_item(parent, key, std::move(child));
}

// One entry per element, under its name, in name order.
template <typename Element>
PyRef make_entries(const std::map<std::string, Element>& elements, bool (*write_element)(const Element&, PyObject*)) {
    PyRef entries(PyDict_New());
    if (!entries) return entries;
    for (const auto& entry : elements)
        if (!set_element(entries.get(), entry.first.c_str(), entry.second, write_element)) return PyRef();
    return entries;
}

bool write_transform(const Transform& transform, PyObject* target) {
    return set_item(target, "translation", make_vec3(transform.translation)) &&
           set_item(target, "basis", make_basis(transform.basis));
}

bool write_limits(const Limits& limits, PyObject* target) {
    return set_item(target, "upper", make_vec3(limits.upper)) && set_item(target, "lower", make_vec3(limits.lower));
}

// The keys of each kind of shape, after "type" and "transform".
struct ParameterWriter {
    PyObject* target;

    bool operator()(const NoShape&) const { return true; }
    bool operator()(const BoxParameters& box) const { return set_item(target, "extents", make_vec3(box.extents)); }
    bool operator()(const SphereParameters& sphere) const {
        return set_item(target, "radius", make_float(sphere.radius));
    }
    bool operator()(const AxialParameters& axial) const {
        if (axial.axis != Axis::y && !set_item(target, "axis", make_enum_name(axial.axis))) return false;
        return set_item(target, "radius", make_float(axial.radius)) &&
               set_item(target, "length", make_float(axial.length));
    }
    bool operator()(const HullParameters& hull) const {
        return set_item(target, "points", make_vec3_list(hull.points));
    }
    bool operator()(const MeshParameters& mesh) const {
        return set_item(target, "indices", make_index_list(mesh.indices)) &&
               set_item(target, "vertices", make_vec3_list(mesh.vertices));
    }
};

bool write_shape(const Shape& shape, PyObject* target) {
    if (!set_item(target, "type", make_enum_name(shape_type(shape)))) return false;
    if (!is_near_identity(shape.transform) && !set_element(target, "transform", shape.transform, write_transform))
        return false;
    return std::visit(ParameterWriter{target}, shape.parameters);
}

bool write_body(const Body& body, PyObject* target) {
    return set_item(target, "type", make_enum_name(body.type)) && set_item(target, "mass", make_float(body.mass)) &&
           set_item(target, "friction", make_float(body.friction)) &&
           set_item(target, "restitution", make_float(body.restitution)) &&
           set_element(target, "transform", body.transform, write_transform) &&
           set_element(target, "shape", body.shape, write_shape);
}

bool write_constraint(const Constraint& constraint, PyObject* target) {
    return set_item(target, "body_a_name", make_text(constraint.body_a_name)) &&
           set_item(target, "body_b_name", make_text(constraint.body_b_name)) &&
           set_element(target, "transform", constraint.transform, write_transform) &&
           set_element(target, "linear_limits", constraint.linear_limits, write_limits) &&
           set_element(target, "angular_limits", constraint.angular_limits, write_limits);
}

}  // namespace

bool write_document(const Scene& scene, PyObject* document) {
    if (scene.coordinate_system != DEFAULT_COORDINATE_SYSTEM &&
        !set_item(document, "coordinate_system", make_coordinate_system(scene.coordinate_system)))
        return false;
    return set_item(document, "bodies", make_entries(scene.bodies, write_body)) &&
           set_item(document, "constraints", make_entries(scene.constraints, write_constraint));
}

}  // namespace morvex

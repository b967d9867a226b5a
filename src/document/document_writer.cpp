/*
 * Writes a Scene into a Python dict as nested dicts. write_document builds the body and constraint
 * maps through make_entries, which hands each element to its write function; those functions nest
 * transforms, shapes and limits through set_element. Failure travels outward as false or an empty
 * PyRef, and nothing is rolled back: keys already put into the document stay there.
 */
#include "document/document_writer.h"

#include <variant>

#include "document/collector_pause.h"
#include "document/document_keys.h"
#include "document/value_writing.h"
#include "scene/identity_placement.h"

namespace morvex {
namespace {

// Makes a dict, fills it with the element's step and puts it under the key.
template <typename Element>
bool set_element(const DocumentKeys& keys, PyObject* parent, const PyRef& key, const Element& element,
                 bool (*write_element)(const DocumentKeys&, const Element&, PyObject*)) {
    // The child is filled before it is attached, so a failed step leaves no half-written dict
    // under the key; the PyRef releases it.
    PyRef child(PyDict_New());
    if (!child || !write_element(keys, element, child.get())) return false;
    return set_item(parent, key, std::move(child));
}

// One entry per element, under its name, in name order.
template <typename Element>
PyRef make_entries(const DocumentKeys& keys, const std::map<std::string, Element>& elements,
                   bool (*write_element)(const DocumentKeys&, const Element&, PyObject*)) {
    PyRef entries(PyDict_New());
    if (!entries) return entries;
    for (const auto& entry : elements) {
        PyRef name = make_text(entry.first);
        // An empty PyRef means failure, while a map without elements gives an empty dict, so the
        // two stay distinct.
        if (!name || !set_element(keys, entries.get(), name, entry.second, write_element)) return PyRef();
    }
    return entries;
}

bool write_transform(const DocumentKeys& keys, const Transform& transform, PyObject* target) {
    return set_item(target, keys.translation, make_vec3(transform.translation)) &&
           set_item(target, keys.basis, make_basis(transform.basis));
}

bool write_limits(const DocumentKeys& keys, const Limits& limits, PyObject* target) {
    return set_item(target, keys.upper, make_vec3(limits.upper)) &&
           set_item(target, keys.lower, make_vec3(limits.lower));
}

// The keys of each kind of shape, after "type" and "transform".
struct ParameterWriter {
    const DocumentKeys& keys;
    // Borrowed: write_shape's caller holds the dict while the visitor runs.
    PyObject* target;

    // Adds no keys, so the dict holds the type and, when it is written, the transform.
    bool operator()(const NoShape&) const { return true; }
    bool operator()(const BoxParameters& box) const { return set_item(target, keys.extents, make_vec3(box.extents)); }
    bool operator()(const SphereParameters& sphere) const {
        return set_item(target, keys.radius, make_float(sphere.radius));
    }
    bool operator()(const AxialParameters& axial) const {
        // Axis y is implied by the missing key; for another axis the key is written ahead of
        // radius and length.
        if (axial.axis != Axis::y && !set_item(target, keys.axis, make_enum_name(axial.axis))) return false;
        return set_item(target, keys.radius, make_float(axial.radius)) &&
               set_item(target, keys.length, make_float(axial.length));
    }
    bool operator()(const HullParameters& hull) const {
        return set_item(target, keys.points, make_vec3_list(hull.points));
    }
    bool operator()(const MeshParameters& mesh) const {
        return set_item(target, keys.indices, make_index_list(mesh.indices)) &&
               set_item(target, keys.vertices, make_vec3_list(mesh.vertices));
    }
};

bool write_shape(const DocumentKeys& keys, const Shape& shape, PyObject* target) {
    if (!set_item(target, keys.type, make_enum_name(shape_type(shape)))) return false;
    // Only a shape's transform may be left out this way; write_body and write_constraint write
    // theirs even when it is the identity.
    if (!is_near_identity(shape.transform) &&
        !set_element(keys, target, keys.transform, shape.transform, write_transform))
        return false;
    // The alternative held by the variant picks the overload, so a new kind of parameters needs
    // its own operator() in ParameterWriter.
    return std::visit(ParameterWriter{keys, target}, shape.parameters);
}

bool write_body(const DocumentKeys& keys, const Body& body, PyObject* target) {
    // The chain stops at the first failure and also fixes the key order, since a Python dict keeps
    // insertion order.
    return set_item(target, keys.type, make_enum_name(body.type)) &&
           set_item(target, keys.mass, make_float(body.mass)) &&
           set_item(target, keys.friction, make_float(body.friction)) &&
           set_item(target, keys.restitution, make_float(body.restitution)) &&
           set_element(keys, target, keys.transform, body.transform, write_transform) &&
           set_element(keys, target, keys.shape, body.shape, write_shape);
}

bool write_constraint(const DocumentKeys& keys, const Constraint& constraint, PyObject* target) {
    return set_item(target, keys.body_a_name, make_text(constraint.body_a_name)) &&
           set_item(target, keys.body_b_name, make_text(constraint.body_b_name)) &&
           set_element(keys, target, keys.transform, constraint.transform, write_transform) &&
           set_element(keys, target, keys.linear_limits, constraint.linear_limits, write_limits) &&
           set_element(keys, target, keys.angular_limits, constraint.angular_limits, write_limits);
}

}  // namespace

bool write_document(const Scene& scene, PyObject* document) {
    // Declared before the keys and so destroyed after them: a collector that was switched off
    // stays off until they are released, and comes back on at each return, failed ones included.
    CollectorPause collector_pause;
    DocumentKeys keys;
    if (!collector_pause.start() || !make_document_keys(keys)) return false;
    // The key is written only for a system other than the default, so its absence stands for the
    // default.
    if (scene.coordinate_system != DEFAULT_COORDINATE_SYSTEM &&
        !set_item(document, keys.coordinate_system, make_coordinate_system(scene.coordinate_system)))
        return false;
    // Both keys are written even when their maps are empty. If the constraints fail, the bodies
    // are already in the document.
    return set_item(document, keys.bodies, make_entries(keys, scene.bodies, write_body)) &&
           set_item(document, keys.constraints, make_entries(keys, scene.constraints, write_constraint));
}

}  // namespace morvex

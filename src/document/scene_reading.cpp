/*
 * Turns the Python document into a Scene by recursive descent: a function reads the value under
 * reader.current and hands nested values on, together with the function that reads them.
 * read_scene is the entry; through read_bodies and read_constraints it reaches read_entries, which
 * walks a dict and reads its entries in turn. The reader carries the shared state: the current
 * value, the key names and the recorded failure. A false result travels straight up through the &&
 * chains, so reading stops at the first fault and the Scene may then be partly filled.
 */
#include "document/scene_reading.h"

#include <string>
#include <string_view>
#include <utility>

namespace morvex {
namespace {

template <typename Entry>
using EntryInserter = bool (*)(Scene& scene, std::string name, Entry&& entry);

// The entries in the dict's own order. Key failures add no path element, so
// their path ends at the dict. Reading an entry may run Python code that
// changes the dict; like Python's own iteration, a change of size ends the
// walk with an error. The key is borrowed: its name is copied before any
// Python code runs.
template <typename Entry>
bool read_entries(DocumentReader& reader, ValueReader<Entry> read_entry, EntryInserter<Entry> insert_entry,
                  Scene& scene) {
    if (!check_type(reader, &PyDict_Type)) return false;
    PyObject* dict = reader.current;
    // PyDict_Next must not go on across a change of size, so the size at the start is kept and
    // compared after each entry. If reading the first of 2 entries adds a third, 3 != 2 ends the
    // walk there.
    const Py_ssize_t size = PyDict_Size(dict);
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(dict, &position, &key, &value)) {
        if (!PyUnicode_Check(key)) {
            return fail(reader, PyExc_TypeError, "Dictionaries with non-string keys are not supported");
        }
        std::string_view text;
        if (!read_utf8(reader, key, text)) return false;
        std::string name = cut_name(text);
        // Made anew in each round, so no field of the previous entry carries over and a half-read
        // one is dropped on failure.
        Entry entry;
        if (!read_value(reader, value, read_entry, entry)) {
            push_key(reader, std::move(name));
            return false;
        }
        // The result is not looked at: an entry turned down because its name is taken is no error.
        insert_entry(scene, std::move(name), std::move(entry));
        if (PyDict_Size(dict) != size)
            return fail(reader, PyExc_ValueError, "Dictionary changed size during iteration");
    }
    return true;
}

}  // namespace

// An absent coordinate system gives DEFAULT_COORDINATE_SYSTEM, while absent bodies or constraints
// are a failure; an empty dict is accepted for either.
bool read_scene(DocumentReader& reader, Scene& scene) {
    return check_type(reader, &PyDict_Type) &&
           read_optional(reader, reader.keys.coordinate_system, read_coordinate_system, scene.coordinate_system,
                         DEFAULT_COORDINATE_SYSTEM) &&
           read_required(reader, reader.keys.bodies, read_bodies, scene) &&
           read_required(reader, reader.keys.constraints, read_constraints, scene);
}

bool read_bodies(DocumentReader& reader, Scene& scene) { return read_entries(reader, read_body, insert_body, scene); }

bool read_constraints(DocumentReader& reader, Scene& scene) {
    return read_entries(reader, read_constraint, insert_constraint, scene);
}

// The order of the chain is the order of the checks: a body that lacks both its type and its mass
// is reported for the type alone.
bool read_body(DocumentReader& reader, Body& body) {
    return read_required(reader, reader.keys.type, read_body_type, body.type) &&
           read_required(reader, reader.keys.mass, read_float, body.mass) &&
           read_required(reader, reader.keys.friction, read_float, body.friction) &&
           read_required(reader, reader.keys.restitution, read_float, body.restitution) &&
           read_required(reader, reader.keys.transform, read_transform, body.transform) &&
           read_required(reader, reader.keys.shape, read_shape, body.shape);
}

bool read_constraint(DocumentReader& reader, Constraint& constraint) {
    return read_required(reader, reader.keys.body_a_name, read_string, constraint.body_a_name) &&
           read_required(reader, reader.keys.body_b_name, read_string, constraint.body_b_name) &&
           read_required(reader, reader.keys.transform, read_transform, constraint.transform) &&
           read_required(reader, reader.keys.linear_limits, read_limits, constraint.linear_limits) &&
           read_required(reader, reader.keys.angular_limits, read_limits, constraint.angular_limits);
}

bool read_transform(DocumentReader& reader, Transform& transform) {
    return read_required(reader, reader.keys.translation, read_float3, transform.translation) &&
           read_required(reader, reader.keys.basis, read_basis, transform.basis);
}

bool read_limits(DocumentReader& reader, Limits& limits) {
    return read_required(reader, reader.keys.upper, read_float3, limits.upper) &&
           read_required(reader, reader.keys.lower, read_float3, limits.lower);
}

bool read_shape(DocumentReader& reader, Shape& shape) {
    ShapeType type = ShapeType::none;
    // The type comes first because it selects the keys read below. Without a transform of its own
    // the shape gets a default-constructed one.
    if (!read_required(reader, reader.keys.type, read_shape_type, type) ||
        !read_optional(reader, reader.keys.transform, read_transform, shape.transform, Transform{})) {
        return false;
    }
    // The parameters of the type start empty; keys of other types are ignored.
    switch (type) {
    case ShapeType::box:
        // emplace drops the earlier parameters and returns the new ones inside the shape, so the
        // value is read straight into its final place.
        return read_required(reader, reader.keys.extents, read_float3, shape.parameters.emplace<BoxParameters>().extents);
    case ShapeType::sphere:
        return read_required(reader, reader.keys.radius, read_float, shape.parameters.emplace<SphereParameters>().radius);
    case ShapeType::cylinder:
        // Cylinder and capsule both bind to AxialParameters&, so one function fills either, while
        // the variant keeps which of them it is.
        return read_axial_shape(reader, shape.parameters.emplace<CylinderParameters>());
    case ShapeType::capsule:
        return read_axial_shape(reader, shape.parameters.emplace<CapsuleParameters>());
    case ShapeType::hull:
        return read_required(reader, reader.keys.points, read_float3_list, shape.parameters.emplace<HullParameters>().points);
    case ShapeType::mesh: {
        MeshParameters& mesh = shape.parameters.emplace<MeshParameters>();
        return read_required(reader, reader.keys.indices, read_index_list, mesh.indices) &&
               read_required(reader, reader.keys.vertices, read_float3_list, mesh.vertices);
    }
    case ShapeType::none:
        break;
    }
    // No name reads as none.
    return true;
}

// The axis may be left out: a cylinder giving only radius 0.5 and length 2 gets Axis::y.
bool read_axial_shape(DocumentReader& reader, AxialParameters& parameters) {
    return read_optional(reader, reader.keys.axis, read_axis, parameters.axis, Axis::y) &&
           read_required(reader, reader.keys.radius, read_float, parameters.radius) &&
           read_required(reader, reader.keys.length, read_float, parameters.length);
}

}  // namespace morvex

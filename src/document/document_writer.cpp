#include "document/document_writer.h"

#include <variant>

#include "document/collector_pause.h"
#include "document/constraint_writing.h"
#include "document/document_keys.h"
#include "document/value_writing.h"
#include "scene/identity_placement.h"

namespace morvex {
namespace {

// Makes a dict, fills it with the element's step and puts it under the key.
template <typename Element>
bool set_element(const DocumentKeys& keys, PyObject* parent, const PyRef& key, const Element& element,
                 bool (*write_element)(const DocumentKeys&, const Element&, PyObject*)) {
    PyRef child(PyDict_New());
    if (!child || !write_element(keys, element, child.get())) return false;
    return set_item(parent, key, std::move(child));
}

// One entry per element, under its name, in the scene's order.
template <typename Element>
PyRef make_entries(const DocumentKeys& keys, const Scene& scene, const std::map<std::string, Element>& elements,
                   const std::vector<typename std::map<std::string, Element>::const_iterator>& order,
                   bool (*write_element)(const DocumentKeys&, const Element&, PyObject*)) {
    PyRef entries(PyDict_New());
    if (!entries) return entries;
    const bool written = visit_in_order(scene, elements, order, [&](const auto& entry) {
        PyRef name = make_text(entry.first);
        return name && set_element(keys, entries.get(), name, entry.second, write_element);
    });
    return written ? std::move(entries) : PyRef();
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
    PyObject* target;

    bool operator()(const NoShape&) const { return true; }
    bool operator()(const BoxParameters& box) const { return set_item(target, keys.extents, make_vec3(box.extents)); }
    bool operator()(const SphereParameters& sphere) const {
        return set_item(target, keys.radius, make_float(sphere.radius));
    }
    bool operator()(const AxialParameters& axial) const {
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
    if (!is_near_identity(shape.transform) &&
        !set_element(keys, target, keys.transform, shape.transform, write_transform))
        return false;
    return std::visit(ParameterWriter{keys, target}, shape.parameters);
}

bool set_vector_unless(PyObject* target, const PyRef& key, const Vec3& value, const Vec3& default_value) {
    return same_vector(value, default_value) || set_item(target, key, make_vec3(value));
}

bool set_float_unless(PyObject* target, const PyRef& key, double value, double default_value) {
    return value == default_value || set_item(target, key, make_float(value));
}

// The keys of how the body moves that are not Bullet's defaults; the bodies
// of a physics-01 scene have none.
bool write_motion(const DocumentKeys& keys, const BodyMotion& motion, PyObject* target) {
    const BodyMotion defaults;
    return set_vector_unless(target, keys.linear_velocity, motion.linear_velocity, defaults.linear_velocity) &&
           set_vector_unless(target, keys.angular_velocity, motion.angular_velocity, defaults.angular_velocity) &&
           set_vector_unless(target, keys.linear_factor, motion.linear_factor, defaults.linear_factor) &&
           set_vector_unless(target, keys.angular_factor, motion.angular_factor, defaults.angular_factor) &&
           set_float_unless(target, keys.linear_damping, motion.linear_damping, defaults.linear_damping) &&
           set_float_unless(target, keys.angular_damping, motion.angular_damping, defaults.angular_damping);
}

bool write_body(const DocumentKeys& keys, const Body& body, PyObject* target) {
    return set_item(target, keys.type, make_enum_name(body.type)) &&
           set_item(target, keys.mass, make_float(body.mass)) &&
           set_item(target, keys.friction, make_float(body.friction)) &&
           set_item(target, keys.restitution, make_float(body.restitution)) &&
           set_element(keys, target, keys.transform, body.transform, write_transform) &&
           set_element(keys, target, keys.shape, body.shape, write_shape) && write_motion(keys, body.motion, target);
}

bool write_constraint(const DocumentKeys& keys, const Constraint& constraint, PyObject* target) {
    return set_item(target, keys.body_a_name, make_text(constraint.body_a_name)) &&
           set_item(target, keys.body_b_name, make_text(constraint.body_b_name)) &&
           set_element(keys, target, keys.transform, constraint.transform, write_transform) &&
           set_element(keys, target, keys.linear_limits, constraint.linear_limits, write_limits) &&
           set_element(keys, target, keys.angular_limits, constraint.angular_limits, write_limits);
}

// The settings that are not Bullet's defaults, in the keys' order.
bool write_solver(const DocumentKeys& keys, const SolverSettings& solver, PyObject* target) {
    const SolverSettings defaults;
    for (std::size_t i = 0; i < SOLVER_NUMBER_COUNT; ++i) {
        double SolverSettings::*const member = SOLVER_NUMBER_KEYS[i].member;
        if (solver.*member != defaults.*member && !set_item(target, keys.solver_numbers[i], make_float(solver.*member)))
            return false;
    }
    for (std::size_t i = 0; i < SOLVER_INTEGER_COUNT; ++i) {
        std::int32_t SolverSettings::*const member = SOLVER_INTEGER_KEYS[i].member;
        if (solver.*member != defaults.*member &&
            !set_item(target, keys.solver_integers[i], make_integer(solver.*member)))
            return false;
    }
    return true;
}

// The world's own gravity and its solver settings, each left out where it is
// the default, and the whole key where both are.
bool write_world(const DocumentKeys& keys, const WorldSettings& world, PyObject* document) {
    PyRef target(PyDict_New());
    if (!target) return false;
    if (world.has_gravity && !set_item(target.get(), keys.gravity, make_vec3(world.gravity))) return false;
    PyRef solver(PyDict_New());
    if (!solver || !write_solver(keys, world.solver, solver.get())) return false;
    if (PyDict_Size(solver.get()) != 0 && !set_item(target.get(), keys.solver, std::move(solver))) return false;
    return PyDict_Size(target.get()) == 0 || set_item(document, keys.world, std::move(target));
}

}  // namespace

bool write_document(const Scene& scene, PyObject* document) {
    CollectorPause collector_pause;
    DocumentKeys keys;
    if (!collector_pause.start() || !make_document_keys(keys)) return false;
    if (scene.coordinate_system != DEFAULT_COORDINATE_SYSTEM &&
        !set_item(document, keys.coordinate_system, make_coordinate_system(scene.coordinate_system)))
        return false;
    if (scene.schema == DocumentSchema::physics_02 &&
        (!make_constraint_keys(keys.constraint) || !write_world(keys, scene.world, document)))
        return false;
    return set_item(document, keys.bodies, make_entries(keys, scene, scene.bodies, scene.body_order, write_body)) &&
           set_item(document, keys.constraints,
                    make_entries(keys, scene, scene.constraints, scene.constraint_order,
                                 scene.schema == DocumentSchema::physics_02 ? write_recorded_constraint
                                                                            : write_constraint));
}

}  // namespace morvex

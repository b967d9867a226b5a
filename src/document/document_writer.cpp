#include "document/document_writer.h"

#include <iterator>
#include <type_traits>
#include <variant>

#include "document/collector_pause.h"
#include "document/constraint_writing.h"
#include "document/document_keys.h"
#include "document/value_writing.h"
#include "scene/body_state_rules.h"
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
    return set_item(target, keys.translation, make_vec3(keys.values, transform.translation)) &&
           set_item(target, keys.basis, make_basis(keys.values, transform.basis));
}

bool write_limits(const DocumentKeys& keys, const Limits& limits, PyObject* target) {
    return set_item(target, keys.upper, make_vec3(keys.values, limits.upper)) &&
           set_item(target, keys.lower, make_vec3(keys.values, limits.lower));
}

bool write_shape(const DocumentKeys& keys, const Shape& shape, PyObject* target);

bool write_compound_child(const DocumentKeys& keys, const CompoundChild& child, PyObject* target) {
    return set_element(keys, target, keys.transform, child.transform, write_transform) &&
           set_element(keys, target, keys.shape, child.shape, write_shape);
}

// The keys of each kind of shape, after "type" and "transform".
struct ParameterWriter {
    const DocumentKeys& keys;
    // Borrowed: write_shape's caller holds the dict while the visitor runs.
    PyObject* target;

    bool operator()(const NoShape&) const { return true; }
    bool operator()(const BoxParameters& box) const {
        return set_item(target, keys.extents, make_vec3(keys.values, box.extents));
    }
    bool operator()(const SphereParameters& sphere) const {
        return set_item(target, keys.radius, make_float(keys.values, sphere.radius));
    }
    bool operator()(const AxialParameters& axial) const {
        if (axial.axis != Axis::y && !set_item(target, keys.axis, make_enum_name(keys.values, axial.axis)))
            return false;
        return set_item(target, keys.radius, make_float(keys.values, axial.radius)) &&
               set_item(target, keys.length, make_float(keys.values, axial.length));
    }
    bool operator()(const HullParameters& hull) const {
        return set_item(target, keys.points, make_vec3_list(keys.values, hull.points));
    }
    bool operator()(const MeshParameters& mesh) const {
        if (!set_item(target, keys.indices, make_index_list(mesh.indices)) ||
            !set_item(target, keys.vertices, make_vec3_list(keys.values, mesh.vertices)))
            return false;
        if (mesh.form == MeshForm::bvh) return true;
        const PyRef& flag = mesh.form == MeshForm::gimpact ? keys.gimpact : keys.scaled_bvh;
        return set_item(target, flag, make_flag(true)) &&
               (same_vector(mesh.mesh_scaling, Vec3{1.0, 1.0, 1.0}) ||
                set_item(target, keys.mesh_scaling, make_vec3(keys.values, mesh.mesh_scaling)));
    }
    bool operator()(const MultiSphereParameters& spheres) const {
        PyRef list(PyList_New(static_cast<Py_ssize_t>(spheres.centers.size())));
        for (std::size_t i = 0; list && i < spheres.centers.size(); ++i) {
            PyRef sphere(PyDict_New());
            if (!sphere || !set_item(sphere.get(), keys.center, make_vec3(keys.values, spheres.centers[i])) ||
                !set_item(sphere.get(), keys.radius, make_float(keys.values, spheres.radii[i])))
                return false;
            PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), sphere.release());
        }
        return set_item(target, keys.spheres, std::move(list));
    }
    bool operator()(const PlaneParameters& plane) const {
        return set_item(target, keys.normal, make_vec3(keys.values, plane.normal)) &&
               set_item(target, keys.constant, make_float(keys.values, plane.constant));
    }
    // The children are the Shape's: write_shape writes them.
    bool operator()(const CompoundParameters&) const { return true; }
};

bool write_children(const DocumentKeys& keys, const std::vector<CompoundChild>& children, PyObject* target) {
    PyRef list(PyList_New(static_cast<Py_ssize_t>(children.size())));
    for (std::size_t i = 0; list && i < children.size(); ++i) {
        PyRef child(PyDict_New());
        if (!child || !write_compound_child(keys, children[i], child.get())) return false;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), child.release());
    }
    return set_item(target, keys.children, std::move(list));
}

bool write_shape(const DocumentKeys& keys, const Shape& shape, PyObject* target) {
    if (!set_item(target, keys.type, make_enum_name(keys.values, shape_type(shape)))) return false;
    if (!is_near_identity(shape.transform) &&
        !set_element(keys, target, keys.transform, shape.transform, write_transform))
        return false;
    if (!std::visit(ParameterWriter{keys, target}, shape.parameters)) return false;
    if (shape_type(shape) == ShapeType::compound && !write_children(keys, shape.children, target)) return false;
    if (shape.has_margin && !set_item(target, keys.margin, make_float(keys.values, shape.margin))) return false;
    return !shape.has_scaling || set_item(target, keys.scaling, make_vec3(keys.values, shape.scaling));
}

// Each member of the table that differs from its default, under its key.
template <typename Owner, typename Value, std::size_t Count>
bool set_members(const ValueCache& cache, const PyRef (&keys)[Count], const Owner& owner,
                 const MemberKey<Owner, Value> (&table)[Count], PyObject* target) {
    const Owner defaults;
    for (std::size_t i = 0; i < Count; ++i) {
        Value Owner::*const member = table[i].member;
        if constexpr (std::is_same_v<Value, Vec3>) {
            if (!same_vector(owner.*member, defaults.*member) &&
                !set_item(target, keys[i], make_vec3(cache, owner.*member)))
                return false;
        } else if (owner.*member != defaults.*member && !set_item(target, keys[i], make_float(cache, owner.*member))) {
            return false;
        }
    }
    return true;
}

// The keys of how the body moves that are not Bullet's defaults; the bodies
// of a physics-01 scene have none.
bool write_motion(const DocumentKeys& keys, const BodyMotion& motion, PyObject* target) {
    return set_members(keys.values, keys.motion_triples, motion, MOTION_TRIPLE_KEYS, target) &&
           set_members(keys.values, keys.motion_numbers, motion, MOTION_NUMBER_KEYS, target) &&
           (!motion.has_gravity || set_item(target, keys.gravity, make_vec3(keys.values, motion.gravity))) &&
           (!motion.has_local_inertia ||
            set_item(target, keys.local_inertia, make_vec3(keys.values, motion.local_inertia)));
}

// A name of the table under the key; a value without one is not written.
template <std::size_t Count>
bool set_name(const ValueCache& cache, PyObject* target, const PyRef& key, const NamedValue (&table)[Count],
              std::int32_t value) {
    const char* name = name_of_value(table, value);
    return !name || set_item(target, key, PyRef(cache.new_name(name)));
}

// The collision object's settings that are not what Bullet gives a body of
// its type; the bodies of a physics-01 scene have none.
bool write_collision(const DocumentKeys& keys, const BodyCollision& collision, PyObject* target) {
    const Vec3& anisotropic = collision.anisotropic_friction;
    return set_members(keys.values, keys.collision_numbers, collision, COLLISION_NUMBER_KEYS, target) &&
           (is_unit_friction(anisotropic) ||
            set_item(target, keys.anisotropic_friction, make_vec3(keys.values, anisotropic))) &&
           (collision.anisotropic_friction_mode == implied_anisotropic_mode(anisotropic) ||
            set_name(keys.values, target, keys.anisotropic_friction_mode, ANISOTROPIC_FRICTION_MODE_NAMES,
                     collision.anisotropic_friction_mode)) &&
           (!collision.has_collision_flags ||
            set_item(target, keys.collision_flags,
                     make_bit_names(keys.values, COLLISION_FLAG_NAMES, std::size(COLLISION_FLAG_NAMES),
                                    collision.collision_flags))) &&
           (collision.activation_state == 0 ||
            set_name(keys.values, target, keys.activation_state, ACTIVATION_STATE_NAMES, collision.activation_state)) &&
           (!collision.has_collision_filter ||
            (set_item(target, keys.collision_filter_group, make_integer(collision.collision_filter_group)) &&
             set_item(target, keys.collision_filter_mask, make_integer(collision.collision_filter_mask))));
}

bool write_body(const DocumentKeys& keys, const Body& body, PyObject* target) {
    return set_item(target, keys.type, make_enum_name(keys.values, body.type)) &&
           set_item(target, keys.mass, make_float(keys.values, body.mass)) &&
           set_item(target, keys.friction, make_float(keys.values, body.friction)) &&
           set_item(target, keys.restitution, make_float(keys.values, body.restitution)) &&
           set_element(keys, target, keys.transform, body.transform, write_transform) &&
           set_element(keys, target, keys.shape, body.shape, write_shape) &&
           (!body.collision_object || set_item(target, keys.collision_object, make_flag(true))) &&
           write_motion(keys, body.motion, target) && write_collision(keys, body.collision, target);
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
        if (solver.*member != defaults.*member &&
            !set_item(target, keys.solver_numbers[i], make_float(keys.values, solver.*member)))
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
    if (world.has_gravity && !set_item(target.get(), keys.gravity, make_vec3(keys.values, world.gravity))) return false;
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
        !set_item(document, keys.coordinate_system, make_coordinate_system(keys.values, scene.coordinate_system)))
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

#include "document/scene_reading.h"

#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "document/constraint_reading.h"
#include "scene/body_state_rules.h"
#include "scene/document_key_names.h"
#include "scene/frame_placement.h"
#include "scene/shape_margins.h"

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

// A key whose presence the destination records.
template <typename Value>
bool read_present(DocumentReader& reader, const PyRef& key, ValueReader<Value> read, Value& destination,
                  bool& present) {
    PyObject* value = lookup(reader, key);
    if (reader.error_type) return false;
    present = value != nullptr;
    return !value || read_element(reader, key, value, read, destination);
}

// Each member of the table under its key, its default when absent.
template <typename Owner, typename Value, std::size_t Count>
bool read_members(DocumentReader& reader, const PyRef (&keys)[Count], Owner& owner,
                  const MemberKey<Owner, Value> (&table)[Count]) {
    const Owner defaults;
    for (std::size_t i = 0; i < Count; ++i) {
        Value Owner::*const member = table[i].member;
        ValueReader<Value> read = nullptr;
        if constexpr (std::is_same_v<Value, Vec3>)
            read = read_float3;
        else
            read = read_float;
        if (!read_optional(reader, keys[i], read, owner.*member, defaults.*member)) return false;
    }
    return true;
}

// A document is physics-02 when its "$schema" names that schema; any other
// value, or none, is physics-01's, which ignores the key.
bool read_schema(DocumentReader& reader, DocumentSchema& schema) {
    PyObject* value = lookup(reader, reader.keys.schema);
    if (!value) return !reader.error_type;
    Py_ssize_t size = 0;
    const char* text = PyUnicode_Check(value) ? PyUnicode_AsUTF8AndSize(value, &size) : nullptr;
    if (!text) {
        PyErr_Clear();
        return true;
    }
    if (std::string_view(text, static_cast<std::size_t>(size)) == SCHEMA_02_URL) schema = DocumentSchema::physics_02;
    return true;
}

}  // namespace

bool read_scene(DocumentReader& reader, Scene& scene) {
    if (!check_type(reader, &PyDict_Type) || !read_schema(reader, scene.schema)) return false;
    reader.schema = scene.schema;
    return read_optional(reader, reader.keys.coordinate_system, read_coordinate_system, scene.coordinate_system,
                         DEFAULT_COORDINATE_SYSTEM) &&
           (scene.schema != DocumentSchema::physics_02 ||
            read_optional(reader, reader.keys.world, read_world, scene.world, WorldSettings{})) &&
           read_required(reader, reader.keys.bodies, read_bodies, scene) &&
           read_required(reader, reader.keys.constraints, read_constraints, scene);
}

bool read_world(DocumentReader& reader, WorldSettings& world) {
    return read_present(reader, reader.keys.gravity, read_float3, world.gravity, world.has_gravity) &&
           read_optional(reader, reader.keys.solver, read_solver, world.solver, SolverSettings{});
}

bool read_solver(DocumentReader& reader, SolverSettings& solver) {
    if (!check_type(reader, &PyDict_Type)) return false;
    const SolverSettings defaults;
    for (std::size_t i = 0; i < SOLVER_NUMBER_COUNT; ++i) {
        double SolverSettings::*const member = SOLVER_NUMBER_KEYS[i].member;
        if (!read_optional(reader, reader.keys.solver_numbers[i], read_float, solver.*member, defaults.*member))
            return false;
    }
    for (std::size_t i = 0; i < SOLVER_INTEGER_COUNT; ++i) {
        std::int32_t SolverSettings::*const member = SOLVER_INTEGER_KEYS[i].member;
        if (!read_optional(reader, reader.keys.solver_integers[i], read_int32, solver.*member, defaults.*member))
            return false;
    }
    return true;
}

bool read_bodies(DocumentReader& reader, Scene& scene) { return read_entries(reader, read_body, insert_body, scene); }

bool read_constraints(DocumentReader& reader, Scene& scene) {
    if (reader.schema != DocumentSchema::physics_02)
        return read_entries(reader, read_constraint, insert_constraint, scene);
    ConstraintKeys keys;
    if (!make_constraint_keys(keys)) return fail_with_exception(reader);
    reader.constraint_keys = &keys;
    const bool read = read_entries(reader, read_recorded_constraint, insert_constraint, scene);
    reader.constraint_keys = nullptr;
    if (read) place_recorded_constraints(scene);
    return read;
}

bool read_body_motion(DocumentReader& reader, BodyMotion& motion) {
    return read_members(reader, reader.keys.motion_triples, motion, MOTION_TRIPLE_KEYS) &&
           read_members(reader, reader.keys.motion_numbers, motion, MOTION_NUMBER_KEYS) &&
           read_present(reader, reader.keys.gravity, read_float3, motion.gravity, motion.has_gravity) &&
           read_present(reader, reader.keys.local_inertia, read_double3, motion.local_inertia, motion.has_local_inertia);
}

namespace {

bool read_collision_flags(DocumentReader& reader, std::int32_t& flags) {
    return read_named_bits(reader, COLLISION_FLAG_NAMES, std::size(COLLISION_FLAG_NAMES), flags);
}

bool read_activation_state(DocumentReader& reader, std::int32_t& state) {
    return read_named_value(reader, ACTIVATION_STATE_NAMES, std::size(ACTIVATION_STATE_NAMES), state);
}

bool read_anisotropic_friction_mode(DocumentReader& reader, std::int32_t& mode) {
    return read_named_value(reader, ANISOTROPIC_FRICTION_MODE_NAMES, std::size(ANISOTROPIC_FRICTION_MODE_NAMES), mode);
}

}  // namespace

bool read_body_collision(DocumentReader& reader, BodyType type, bool collision_object, BodyCollision& collision) {
    if (!read_members(reader, reader.keys.collision_numbers, collision, COLLISION_NUMBER_KEYS) ||
        !read_optional(reader, reader.keys.anisotropic_friction, read_float3, collision.anisotropic_friction,
                       BodyCollision{}.anisotropic_friction) ||
        !read_optional(reader, reader.keys.anisotropic_friction_mode, read_anisotropic_friction_mode,
                       collision.anisotropic_friction_mode, implied_anisotropic_mode(collision.anisotropic_friction)) ||
        !read_present(reader, reader.keys.collision_flags, read_collision_flags, collision.collision_flags,
                      collision.has_collision_flags) ||
        !read_optional(reader, reader.keys.activation_state, read_activation_state, collision.activation_state,
                       BodyCollision{}.activation_state))
        return false;
    start_filter(type, collision_object, collision);
    bool group = false;
    bool mask = false;
    if (!read_present(reader, reader.keys.collision_filter_group, read_int32, collision.collision_filter_group, group) ||
        !read_present(reader, reader.keys.collision_filter_mask, read_int32, collision.collision_filter_mask, mask))
        return false;
    collision.has_collision_filter = group || mask;
    return true;
}

bool read_body_state(DocumentReader& reader, Body& body) {
    return read_optional(reader, reader.keys.collision_object, read_flag, body.collision_object, false) &&
           read_body_motion(reader, body.motion) &&
           read_body_collision(reader, body.type, body.collision_object, body.collision);
}

bool read_body(DocumentReader& reader, Body& body) {
    return read_required(reader, reader.keys.type, read_body_type, body.type) &&
           read_required(reader, reader.keys.mass, read_float, body.mass) &&
           read_required(reader, reader.keys.friction, read_float, body.friction) &&
           read_required(reader, reader.keys.restitution, read_float, body.restitution) &&
           read_required(reader, reader.keys.transform, read_transform, body.transform) &&
           read_required(reader, reader.keys.shape, read_shape, body.shape) &&
           (reader.schema != DocumentSchema::physics_02 || read_body_state(reader, body));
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

// physics-02's margin, of the kinds it is carried for.
bool read_margin(DocumentReader& reader, Shape& shape) {
    if (reader.schema != DocumentSchema::physics_02 || !carries_margin(shape_type(shape))) return true;
    return read_present(reader, reader.keys.margin, read_float, shape.margin, shape.has_margin);
}

// physics-02's scaling, of the kinds it is kept apart for.
bool read_scaling(DocumentReader& reader, Shape& shape) {
    if (reader.schema != DocumentSchema::physics_02 || !carries_scaling(shape_type(shape))) return true;
    return read_present(reader, reader.keys.scaling, read_float3, shape.scaling, shape.has_scaling);
}

// physics-02's kinds of mesh: "gimpact" and "scaled_bvh" flags, and the
// scaling of the mesh interface beneath either.
bool read_mesh_form(DocumentReader& reader, Shape& shape) {
    auto* mesh = std::get_if<MeshParameters>(&shape.parameters);
    if (reader.schema != DocumentSchema::physics_02 || !mesh) return true;
    bool gimpact = false;
    bool scaled = false;
    if (!read_optional(reader, reader.keys.gimpact, read_flag, gimpact, false) ||
        !read_optional(reader, reader.keys.scaled_bvh, read_flag, scaled, false))
        return false;
    if (gimpact && scaled)
        return fail(reader, PyExc_ValueError, MESH_FORM_CONFLICT_MESSAGE);
    mesh->form = gimpact ? MeshForm::gimpact : scaled ? MeshForm::scaled_bvh : MeshForm::bvh;
    return mesh->form == MeshForm::bvh ||
           read_optional(reader, reader.keys.mesh_scaling, read_float3, mesh->mesh_scaling, Vec3{1.0, 1.0, 1.0});
}

bool read_shape(DocumentReader& reader, Shape& shape) {
    return read_shape_kind(reader, shape) && read_margin(reader, shape) && read_scaling(reader, shape) &&
           read_mesh_form(reader, shape);
}

bool read_shape_kind(DocumentReader& reader, Shape& shape) {
    ShapeType type = ShapeType::none;
    if (!read_required(reader, reader.keys.type, read_shape_type, type) ||
        !read_optional(reader, reader.keys.transform, read_transform, shape.transform, Transform{})) {
        return false;
    }
    // The parameters of the type start empty; keys of other types are ignored.
    // A physics-02 box's and cylinder's sizes keep their doubles, which give
    // the record's dimensions with a margin apart bit for bit.
    const bool physics_02 = reader.schema == DocumentSchema::physics_02;
    switch (type) {
    case ShapeType::box:
        return read_required(reader, reader.keys.extents, physics_02 ? read_double3 : read_float3,
                             shape.parameters.emplace<BoxParameters>().extents);
    case ShapeType::sphere:
        return read_required(reader, reader.keys.radius, read_float, shape.parameters.emplace<SphereParameters>().radius);
    case ShapeType::cylinder:
        return read_axial_shape(reader, shape.parameters.emplace<CylinderParameters>(),
                                physics_02 ? read_double : read_float);
    case ShapeType::capsule:
        return read_axial_shape(reader, shape.parameters.emplace<CapsuleParameters>());
    case ShapeType::hull:
        return read_required(reader, reader.keys.points, read_float3_list, shape.parameters.emplace<HullParameters>().points);
    case ShapeType::mesh: {
        MeshParameters& mesh = shape.parameters.emplace<MeshParameters>();
        return read_required(reader, reader.keys.indices, read_index_list, mesh.indices) &&
               read_required(reader, reader.keys.vertices, read_float3_list, mesh.vertices);
    }
    case ShapeType::cone:
        return read_axial_shape(reader, shape.parameters.emplace<ConeParameters>());
    case ShapeType::multi_sphere:
        return read_required(reader, reader.keys.spheres, read_spheres, shape.parameters.emplace<MultiSphereParameters>());
    case ShapeType::plane: {
        PlaneParameters& plane = shape.parameters.emplace<PlaneParameters>();
        return read_required(reader, reader.keys.normal, read_float3, plane.normal) &&
               read_required(reader, reader.keys.constant, read_float, plane.constant);
    }
    case ShapeType::compound:
        shape.parameters.emplace<CompoundParameters>();
        return read_required(reader, reader.keys.children, read_children, shape.children);
    case ShapeType::none:
        break;
    }
    // No name reads as none.
    return true;
}

// Reading a child's dict may run Python code that changes the list: the
// length is looked at anew before each item.
bool read_children(DocumentReader& reader, std::vector<CompoundChild>& children) {
    if (!check_type(reader, &PyList_Type)) return false;
    if (reader.compound_depth == MAX_COMPOUND_DEPTH) return fail(reader, PyExc_ValueError, compound_depth_message());
    PyObject* list = reader.current;
    ++reader.compound_depth;
    for (Py_ssize_t index = 0; index < PyList_GET_SIZE(list); ++index) {
        CompoundChild child;
        if (!read_value(reader, PyList_GET_ITEM(list, index), read_compound_child, child)) {
            push_index(reader, index);
            return false;
        }
        children.push_back(std::move(child));
    }
    --reader.compound_depth;
    return true;
}

bool read_compound_child(DocumentReader& reader, CompoundChild& child) {
    return read_required(reader, reader.keys.transform, read_transform, child.transform) &&
           read_required(reader, reader.keys.shape, read_shape, child.shape);
}

// Reading a sphere's dict may run Python code that changes the list: the
// length is looked at anew before each item.
bool read_spheres(DocumentReader& reader, MultiSphereParameters& spheres) {
    if (!check_type(reader, &PyList_Type)) return false;
    PyObject* list = reader.current;
    for (Py_ssize_t index = 0; index < PyList_GET_SIZE(list); ++index) {
        Vec3 center;
        double radius = 0.0;
        const bool read = read_value(reader, PyList_GET_ITEM(list, index), read_sphere_center, center) &&
                          read_value(reader, PyList_GET_ITEM(list, index), read_sphere_radius, radius);
        if (!read) {
            push_index(reader, index);
            return false;
        }
        spheres.centers.push_back(center);
        spheres.radii.push_back(radius);
    }
    return true;
}

bool read_sphere_center(DocumentReader& reader, Vec3& center) {
    return read_required(reader, reader.keys.center, read_float3, center);
}

bool read_sphere_radius(DocumentReader& reader, double& radius) {
    return read_required(reader, reader.keys.radius, read_float, radius);
}

bool read_axial_shape(DocumentReader& reader, AxialParameters& parameters, ValueReader<double> read_size) {
    return read_optional(reader, reader.keys.axis, read_axis, parameters.axis, Axis::y) &&
           read_required(reader, reader.keys.radius, read_size, parameters.radius) &&
           read_required(reader, reader.keys.length, read_size, parameters.length);
}

}  // namespace morvex

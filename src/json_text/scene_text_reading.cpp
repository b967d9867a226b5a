#include "json_text/scene_text_reading.h"

#include <iterator>
#include <string_view>
#include <type_traits>
#include <utility>

#include "json_text/constraint_text_reading.h"
#include "json_text/text_reader.h"
#include "scene/body_state_keys.h"
#include "scene/body_state_rules.h"
#include "scene/doubtful_values.h"
#include "scene/document_key_names.h"
#include "scene/entry_names.h"
#include "scene/frame_placement.h"
#include "scene/shape_margins.h"

namespace morvex {
namespace {

namespace keys = key_names;

// Lets read_entries serve bodies and constraints alike; Entry is deduced from the reader and the
// inserter, which must agree on it.
template <typename Entry>
using EntryInserter = bool (*)(Scene& scene, std::string name, Entry&& entry);

template <typename Entry>
using EntryCheck = void (*)(const std::string& name, const Entry& entry, std::vector<std::string>& lines);

// The entries in the object's order; a failing entry adds its name to the path.
template <typename Entry>
bool read_entries(TextReader& reader, TextValueReader<Entry> read_entry, EntryInserter<Entry> insert_entry,
                  EntryCheck<Entry> check_entry, Scene& scene) {
    if (!check_type(reader, simdjson::dom::element_type::OBJECT)) return false;
    const simdjson::dom::object object = reader.current.get_object().value_unsafe();
    for (const simdjson::dom::key_value_pair& field : distinct_fields(object)) {
        std::string name = cut_name(field.key);
        Entry entry;
        if (!read_value(reader, field.value, read_entry, entry)) {
            reader.path.push_front(std::move(name));
            return false;
        }
        if (reader.doubtful_values) check_entry(name, entry, *reader.doubtful_values);
        insert_entry(scene, std::move(name), std::move(entry));
    }
    return true;
}

bool read_axial_shape(TextReader& reader, AxialParameters& parameters,
                      TextValueReader<double> read_size = read_number<double>) {
    return read_optional(reader, keys::axis, read_enum, parameters.axis, Axis::y) &&
           read_required(reader, keys::radius, read_size, parameters.radius) &&
           read_required(reader, keys::length, read_size, parameters.length);
}

bool read_mesh(TextReader& reader, MeshParameters& mesh) {
    return read_required(reader, keys::indices, read_index_list, mesh.indices) &&
           read_required(reader, keys::vertices, read_float3_list, mesh.vertices);
}

bool read_shape(TextReader& reader, Shape& shape);

bool read_compound_child(TextReader& reader, CompoundChild& child) {
    return read_required(reader, keys::transform, read_transform, child.transform) &&
           read_required(reader, keys::shape, read_shape, child.shape);
}

bool read_children(TextReader& reader, std::vector<CompoundChild>& children) {
    if (!check_type(reader, simdjson::dom::element_type::ARRAY)) return false;
    if (reader.compound_depth == MAX_COMPOUND_DEPTH)
        return fail(reader, FaultType::value_error, compound_depth_message());
    ++reader.compound_depth;
    std::size_t index = 0;
    const simdjson::dom::array items = reader.current.get_array().value_unsafe();
    for (const simdjson::dom::element item : items) {
        CompoundChild child;
        if (!read_value(reader, item, read_compound_child, child)) {
            reader.path.push_front(std::to_string(index));
            return false;
        }
        children.push_back(std::move(child));
        ++index;
    }
    --reader.compound_depth;
    return true;
}

bool read_sphere_center(TextReader& reader, Vec3& center) {
    return read_required(reader, keys::center, read_float3, center);
}

bool read_sphere_radius(TextReader& reader, double& radius) {
    return read_required(reader, keys::radius, read_number<double>, radius);
}

bool read_spheres(TextReader& reader, MultiSphereParameters& spheres) {
    if (!check_type(reader, simdjson::dom::element_type::ARRAY)) return false;
    std::size_t index = 0;
    const simdjson::dom::array items = reader.current.get_array().value_unsafe();
    for (const simdjson::dom::element item : items) {
        Vec3 center;
        double radius = 0.0;
        if (!read_value(reader, item, read_sphere_center, center) ||
            !read_value(reader, item, read_sphere_radius, radius)) {
            reader.path.push_front(std::to_string(index));
            return false;
        }
        spheres.centers.push_back(center);
        spheres.radii.push_back(radius);
        ++index;
    }
    return true;
}

bool read_plane(TextReader& reader, PlaneParameters& plane) {
    return read_required(reader, keys::normal, read_float3, plane.normal) &&
           read_required(reader, keys::constant, read_number<double>, plane.constant);
}

// The parameters of the type start empty; keys of other types are ignored.
// A physics-02 box's and cylinder's sizes keep their doubles, which give the
// record's dimensions with a margin apart bit for bit.
bool read_parameters(TextReader& reader, ShapeType type, Shape& shape) {
    ShapeParameters& parameters = shape.parameters;
    const bool physics_02 = reader.schema == DocumentSchema::physics_02;
    switch (type) {
    case ShapeType::box:
        return read_required(reader, keys::extents, physics_02 ? read_double3 : read_float3,
                             parameters.emplace<BoxParameters>().extents);
    case ShapeType::sphere:
        return read_required(reader, keys::radius, read_number, parameters.emplace<SphereParameters>().radius);
    case ShapeType::cylinder:
        return read_axial_shape(reader, parameters.emplace<CylinderParameters>(),
                                physics_02 ? read_double : read_number<double>);
    case ShapeType::capsule:
        return read_axial_shape(reader, parameters.emplace<CapsuleParameters>());
    case ShapeType::hull:
        return read_required(reader, keys::points, read_float3_list, parameters.emplace<HullParameters>().points);
    case ShapeType::mesh:
        return read_mesh(reader, parameters.emplace<MeshParameters>());
    case ShapeType::cone:
        return read_axial_shape(reader, parameters.emplace<ConeParameters>());
    case ShapeType::multi_sphere:
        return read_required(reader, keys::spheres, read_spheres, parameters.emplace<MultiSphereParameters>());
    case ShapeType::plane:
        return read_plane(reader, parameters.emplace<PlaneParameters>());
    case ShapeType::compound:
        parameters.emplace<CompoundParameters>();
        return read_required(reader, keys::children, read_children, shape.children);
    case ShapeType::none:
        break;
    }
    return true;
}

// physics-01 knows no shape kind after mesh.
bool read_shape_type(TextReader& reader, ShapeType& type) {
    if (!read_enum(reader, type)) return false;
    if (reader.schema == DocumentSchema::physics_02 || type <= LAST_PHYSICS_01_SHAPE) return true;
    return fail(reader, FaultType::value_error, unknown_enum_message(to_name(type)));
}

// physics-02's margin and scaling, of the kinds they are carried for.
bool read_margin_and_scaling(TextReader& reader, Shape& shape) {
    if (reader.schema != DocumentSchema::physics_02) return true;
    if (carries_margin(shape_type(shape)) &&
        !read_present(reader, keys::margin, read_number<double>, shape.margin, shape.has_margin))
        return false;
    return !carries_scaling(shape_type(shape)) ||
           read_present(reader, keys::scaling, read_float3, shape.scaling, shape.has_scaling);
}

// physics-02's kinds of mesh: "gimpact" and "scaled_bvh" flags, and the
// scaling of the mesh interface beneath either.
bool read_mesh_form(TextReader& reader, Shape& shape) {
    auto* mesh = std::get_if<MeshParameters>(&shape.parameters);
    if (reader.schema != DocumentSchema::physics_02 || !mesh) return true;
    bool gimpact = false;
    bool scaled = false;
    if (!read_optional(reader, keys::gimpact, read_flag, gimpact, false) ||
        !read_optional(reader, keys::scaled_bvh, read_flag, scaled, false))
        return false;
    if (gimpact && scaled) return fail(reader, FaultType::value_error, MESH_FORM_CONFLICT_MESSAGE);
    mesh->form = gimpact ? MeshForm::gimpact : scaled ? MeshForm::scaled_bvh : MeshForm::bvh;
    return mesh->form == MeshForm::bvh ||
           read_optional(reader, keys::mesh_scaling, read_float3, mesh->mesh_scaling, Vec3{1.0, 1.0, 1.0});
}

bool read_shape(TextReader& reader, Shape& shape) {
    ShapeType type = ShapeType::none;
    return read_required(reader, keys::type, read_shape_type, type) &&
           read_optional(reader, keys::transform, read_transform, shape.transform, Transform{}) &&
           read_parameters(reader, type, shape) && read_margin_and_scaling(reader, shape) &&
           read_mesh_form(reader, shape);
}

// Each member of the table under its key, its default when absent.
template <typename Owner, typename Value, std::size_t Count>
bool read_members(TextReader& reader, Owner& owner, const MemberKey<Owner, Value> (&table)[Count]) {
    const Owner defaults;
    for (const auto& [key, member] : table) {
        TextValueReader<Value> read = nullptr;
        if constexpr (std::is_same_v<Value, Vec3>)
            read = read_float3;
        else
            read = read_number<double>;
        if (!read_optional(reader, key, read, owner.*member, defaults.*member)) return false;
    }
    return true;
}

bool read_body_motion(TextReader& reader, BodyMotion& motion) {
    return read_members(reader, motion, MOTION_TRIPLE_KEYS) && read_members(reader, motion, MOTION_NUMBER_KEYS) &&
           read_present(reader, keys::gravity, read_float3, motion.gravity, motion.has_gravity) &&
           read_present(reader, keys::local_inertia, read_double3, motion.local_inertia, motion.has_local_inertia);
}

bool read_collision_flags(TextReader& reader, std::int32_t& flags) {
    return read_named_bits(reader, COLLISION_FLAG_NAMES, std::size(COLLISION_FLAG_NAMES), flags);
}

bool read_activation_state(TextReader& reader, std::int32_t& state) {
    return read_named_value(reader, ACTIVATION_STATE_NAMES, std::size(ACTIVATION_STATE_NAMES), state);
}

bool read_anisotropic_friction_mode(TextReader& reader, std::int32_t& mode) {
    return read_named_value(reader, ANISOTROPIC_FRICTION_MODE_NAMES, std::size(ANISOTROPIC_FRICTION_MODE_NAMES), mode);
}

bool read_body_collision(TextReader& reader, BodyType type, bool collision_object, BodyCollision& collision) {
    if (!read_members(reader, collision, COLLISION_NUMBER_KEYS) ||
        !read_optional(reader, keys::anisotropic_friction, read_float3, collision.anisotropic_friction,
                       BodyCollision{}.anisotropic_friction) ||
        !read_optional(reader, keys::anisotropic_friction_mode, read_anisotropic_friction_mode,
                       collision.anisotropic_friction_mode, implied_anisotropic_mode(collision.anisotropic_friction)) ||
        !read_present(reader, keys::collision_flags, read_collision_flags, collision.collision_flags,
                      collision.has_collision_flags) ||
        !read_optional(reader, keys::activation_state, read_activation_state, collision.activation_state,
                       BodyCollision{}.activation_state))
        return false;
    start_filter(type, collision_object, collision);
    bool group = false;
    bool mask = false;
    if (!read_present(reader, keys::collision_filter_group, read_int32, collision.collision_filter_group, group) ||
        !read_present(reader, keys::collision_filter_mask, read_int32, collision.collision_filter_mask, mask))
        return false;
    collision.has_collision_filter = group || mask;
    return true;
}

// physics-02's keys of a body beyond physics-01's, after its type, which
// decides their defaults.
bool read_body_state(TextReader& reader, Body& body) {
    return reader.schema != DocumentSchema::physics_02 ||
           (read_optional(reader, keys::collision_object, read_flag, body.collision_object, false) &&
            read_body_motion(reader, body.motion) &&
            read_body_collision(reader, body.type, body.collision_object, body.collision));
}

bool read_body(TextReader& reader, Body& body) {
    return read_required(reader, keys::type, read_enum, body.type) &&
           read_required(reader, keys::mass, read_number, body.mass) &&
           read_required(reader, keys::friction, read_number, body.friction) &&
           read_required(reader, keys::restitution, read_number, body.restitution) &&
           read_required(reader, keys::transform, read_transform, body.transform) &&
           read_required(reader, keys::shape, read_shape, body.shape) && read_body_state(reader, body);
}

bool read_constraint(TextReader& reader, Constraint& constraint) {
    // The names are taken as plain strings; there is no Scene here in which to look the bodies up.
    return read_required(reader, keys::body_a_name, read_string, constraint.body_a_name) &&
           read_required(reader, keys::body_b_name, read_string, constraint.body_b_name) &&
           read_required(reader, keys::transform, read_transform, constraint.transform) &&
           read_required(reader, keys::linear_limits, read_limits, constraint.linear_limits) &&
           read_required(reader, keys::angular_limits, read_limits, constraint.angular_limits);
}

bool read_bodies(TextReader& reader, Scene& scene) {
    return read_entries(reader, read_body, insert_body, find_doubtful_body, scene);
}

bool read_constraints(TextReader& reader, Scene& scene) {
    if (reader.schema != DocumentSchema::physics_02)
        return read_entries(reader, read_constraint, insert_constraint, find_doubtful_constraint, scene);
    if (!read_entries(reader, read_recorded_constraint, insert_constraint, find_doubtful_constraint, scene))
        return false;
    place_recorded_constraints(scene);
    return true;
}

bool read_solver(TextReader& reader, SolverSettings& solver) {
    if (!check_type(reader, simdjson::dom::element_type::OBJECT)) return false;
    const SolverSettings defaults;
    for (const SolverNumberKey& entry : SOLVER_NUMBER_KEYS)
        if (!read_optional(reader, entry.key, read_number<double>, solver.*entry.member, defaults.*entry.member))
            return false;
    for (const SolverIntegerKey& entry : SOLVER_INTEGER_KEYS)
        if (!read_optional(reader, entry.key, read_int32, solver.*entry.member, defaults.*entry.member)) return false;
    return true;
}

bool read_world(TextReader& reader, WorldSettings& world) {
    return read_present(reader, keys::gravity, read_float3, world.gravity, world.has_gravity) &&
           read_optional(reader, keys::solver, read_solver, world.solver, SolverSettings{});
}

bool check_coordinate_system(TextReader& reader, const Scene& scene) {
    if (reader.doubtful_values) find_doubtful_coordinate_system(scene.coordinate_system, *reader.doubtful_values);
    return true;
}

// A document is physics-02 when its "$schema" names that schema; any other
// value, or none, is physics-01's, which ignores the key.
DocumentSchema schema_of(simdjson::dom::object document) {
    for (const simdjson::dom::key_value_pair& field : distinct_fields(document)) {
        std::string_view text;
        if (field.key == keys::schema && field.value.get_string().get(text) == simdjson::SUCCESS)
            return text == SCHEMA_02_URL ? DocumentSchema::physics_02 : DocumentSchema::physics_01;
    }
    return DocumentSchema::physics_01;
}

// Keys are read in a fixed order, which decides the fault reported for a
// document with several.
bool read_scene(TextReader& reader, Scene& scene) {
    if (!check_type(reader, simdjson::dom::element_type::OBJECT)) return false;
    scene.schema = reader.schema = schema_of(reader.current.get_object().value_unsafe());
    return read_optional(reader, keys::coordinate_system, read_coordinate_system, scene.coordinate_system,
                         DEFAULT_COORDINATE_SYSTEM) &&
           check_coordinate_system(reader, scene) &&
           (scene.schema != DocumentSchema::physics_02 ||
            read_optional(reader, keys::world, read_world, scene.world, WorldSettings{})) &&
           read_required(reader, keys::bodies, read_bodies, scene) &&
           read_required(reader, keys::constraints, read_constraints, scene);
}

}  // namespace

TextReading read_json_text(const char* text, std::size_t length, Scene& scene, TextReadingFault& fault,
                           TextWarnings* warnings) {
    simdjson::dom::parser parser;
    TextReader reader;
    if (warnings) reader.doubtful_values = &warnings->doubtful_values;
    const simdjson::error_code parsed = parser.parse(text, length).get(reader.current);
    if (parsed != simdjson::SUCCESS) {
        fault = {FaultType::value_error, simdjson::error_message(parsed)};
        return TextReading::refused;
    }
    if (read_scene(reader, scene)) {
        if (warnings) find_unknown_keys(reader.current, scene.schema, warnings->unknown_keys);
        return TextReading::read;
    }
    fault = {reader.fault_type, fault_text(reader.path, reader.message)};
    return TextReading::faulty;
}

}  // namespace morvex

#include "json_text/scene_text_writing.h"

#include <iterator>
#include <type_traits>
#include <variant>

#include "json_text/constraint_text_writing.h"
#include "json_text/text_members.h"
#include "scene/body_state_keys.h"
#include "scene/body_state_rules.h"
#include "scene/document_key_names.h"
#include "scene/identity_placement.h"

namespace morvex {
namespace {

namespace keys = key_names;

void write_shape(TextWriter& writer, const Shape& shape);

// The keys of each kind of shape, after "type" and "transform".
struct ParameterWriter {
    // A reference, since the visitor is a temporary made for one std::visit call and writes into
    // the shape object its caller has open.
    TextWriter& writer;

    void operator()(const NoShape&) const {}
    void operator()(const BoxParameters& box) const { write_vec3(writer, keys::extents, box.extents); }
    void operator()(const SphereParameters& sphere) const {
        write_number(writer, keys::radius, double(sphere.radius));
    }
    void operator()(const AxialParameters& axial) const {
        if (axial.axis != Axis::y) write_enum(writer, keys::axis, axial.axis);
        write_number(writer, keys::radius, double(axial.radius));
        write_number(writer, keys::length, double(axial.length));
    }
    void operator()(const HullParameters& hull) const { write_vec3_list(writer, keys::points, hull.points); }
    void operator()(const MeshParameters& mesh) const {
        write_index_list(writer, keys::indices, mesh.indices);
        write_vec3_list(writer, keys::vertices, mesh.vertices);
        if (mesh.form == MeshForm::bvh) return;
        write_flag(writer, mesh.form == MeshForm::gimpact ? keys::gimpact : keys::scaled_bvh, true);
        if (!same_vector(mesh.mesh_scaling, Vec3{1.0, 1.0, 1.0})) write_vec3(writer, keys::mesh_scaling, mesh.mesh_scaling);
    }
    void operator()(const MultiSphereParameters& spheres) const {
        begin_member(writer, keys::spheres);
        open_container(writer, '[');
        for (std::size_t i = 0; i < spheres.centers.size(); ++i) {
            begin_item(writer);
            open_container(writer, '{');
            write_vec3(writer, keys::center, spheres.centers[i]);
            write_number(writer, keys::radius, spheres.radii[i]);
            close_container(writer, '}');
        }
        close_container(writer, ']');
    }
    void operator()(const PlaneParameters& plane) const {
        write_vec3(writer, keys::normal, plane.normal);
        write_number(writer, keys::constant, plane.constant);
    }
    // The children are the Shape's: write_shape writes them.
    void operator()(const CompoundParameters&) const {}
};

void write_children(TextWriter& writer, const std::vector<CompoundChild>& children) {
    begin_member(writer, keys::children);
    open_container(writer, '[');
    for (const CompoundChild& child : children) {
        begin_item(writer);
        open_container(writer, '{');
        write_transform(writer, keys::transform, child.transform);
        write_shape(writer, child.shape);
        close_container(writer, '}');
    }
    close_container(writer, ']');
}

void write_shape(TextWriter& writer, const Shape& shape) {
    begin_member(writer, keys::shape);
    open_container(writer, '{');
    write_enum(writer, keys::type, shape_type(shape));
    if (!is_near_identity(shape.transform)) write_transform(writer, keys::transform, shape.transform);
    std::visit(ParameterWriter{writer}, shape.parameters);
    if (shape_type(shape) == ShapeType::compound) write_children(writer, shape.children);
    if (shape.has_margin) write_number(writer, keys::margin, shape.margin);
    if (shape.has_scaling) write_vec3(writer, keys::scaling, shape.scaling);
    close_container(writer, '}');
}

// Each member of the table that differs from its default, under its key.
template <typename Owner, typename Value, std::size_t Count>
void write_members(TextWriter& writer, const Owner& owner, const MemberKey<Owner, Value> (&table)[Count]) {
    const Owner defaults;
    for (const auto& [key, member] : table) {
        if constexpr (std::is_same_v<Value, Vec3>) {
            if (!same_vector(owner.*member, defaults.*member)) write_vec3(writer, key, owner.*member);
        } else if (owner.*member != defaults.*member) {
            write_number(writer, key, owner.*member);
        }
    }
}

// The keys of how the body moves that are not Bullet's defaults.
void write_motion(TextWriter& writer, const BodyMotion& motion) {
    write_members(writer, motion, MOTION_TRIPLE_KEYS);
    write_members(writer, motion, MOTION_NUMBER_KEYS);
    if (motion.has_gravity) write_vec3(writer, keys::gravity, motion.gravity);
    if (motion.has_local_inertia) write_vec3(writer, keys::local_inertia, motion.local_inertia);
}

// A name of the table under the key; a value without one is not written.
template <std::size_t Count>
void write_value_name(TextWriter& writer, const char* key, const NamedValue (&table)[Count], std::int32_t value) {
    const char* name = name_of_value(table, value);
    if (!name) return;
    begin_member(writer, key);
    append_text(writer, name);
}

// The collision object's settings that are not what Bullet gives a body of
// its type.
void write_collision(TextWriter& writer, const BodyCollision& collision) {
    write_members(writer, collision, COLLISION_NUMBER_KEYS);
    if (!is_unit_friction(collision.anisotropic_friction))
        write_vec3(writer, keys::anisotropic_friction, collision.anisotropic_friction);
    if (collision.anisotropic_friction_mode != implied_anisotropic_mode(collision.anisotropic_friction))
        write_value_name(writer, keys::anisotropic_friction_mode, ANISOTROPIC_FRICTION_MODE_NAMES,
                         collision.anisotropic_friction_mode);
    if (collision.has_collision_flags)
        write_bit_names(writer, keys::collision_flags, COLLISION_FLAG_NAMES, std::size(COLLISION_FLAG_NAMES),
                        collision.collision_flags);
    if (collision.activation_state != 0)
        write_value_name(writer, keys::activation_state, ACTIVATION_STATE_NAMES, collision.activation_state);
    if (collision.has_collision_filter) {
        write_integer(writer, keys::collision_filter_group, collision.collision_filter_group);
        write_integer(writer, keys::collision_filter_mask, collision.collision_filter_mask);
    }
}

// A physics-01 body has none of the keys of motion and collision: they are
// Bullet's defaults.
void write_body(TextWriter& writer, const Body& body) {
    write_enum(writer, keys::type, body.type);
    write_number(writer, keys::mass, double(body.mass));
    write_number(writer, keys::friction, double(body.friction));
    write_number(writer, keys::restitution, double(body.restitution));
    write_transform(writer, keys::transform, body.transform);
    write_shape(writer, body.shape);
    if (body.collision_object) write_flag(writer, keys::collision_object, true);
    write_motion(writer, body.motion);
    write_collision(writer, body.collision);
}

// On false the objects already begun stay open, so the text so far is no complete JSON and only
// the undecodable name is of use.
bool write_constraint(TextWriter& writer, const Constraint& constraint) {
    if (!write_name_member(writer, keys::body_a_name, constraint.body_a_name) ||
        !write_name_member(writer, keys::body_b_name, constraint.body_b_name))
        return false;
    write_transform(writer, keys::transform, constraint.transform);
    write_limits(writer, keys::linear_limits, constraint.linear_limits);
    write_limits(writer, keys::angular_limits, constraint.angular_limits);
    return true;
}

// One member per element, under its name, in the scene's order.
template <typename Element, typename ElementWriter>
bool write_entries(TextWriter& writer, const char* key, const Scene& scene,
                   const std::map<std::string, Element>& elements,
                   const std::vector<typename std::map<std::string, Element>::const_iterator>& order,
                   ElementWriter write_element) {
    begin_member(writer, key);
    open_container(writer, '{');
    const bool written = visit_in_order(scene, elements, order, [&](const auto& entry) {
        if (!begin_member(writer, entry.first)) return false;
        open_container(writer, '{');
        if (!write_element(writer, entry.second)) return false;
        close_container(writer, '}');
        return true;
    });
    if (!written) return false;
    close_container(writer, '}');
    return true;
}

// Writing a body meets no name that could fail; the wrapper gives it the bool result that
// write_entries tests.
bool write_body_entry(TextWriter& writer, const Body& body) {
    write_body(writer, body);
    return true;
}

void write_coordinate_system(TextWriter& writer, const CoordinateSystem& coordinate_system) {
    begin_member(writer, keys::coordinate_system);
    open_container(writer, '[');
    for (const AxisDirection direction : {coordinate_system.x, coordinate_system.y, coordinate_system.z}) {
        begin_item(writer);
        write_enum_name(writer, direction);
    }
    close_container(writer, ']');
}

// The settings that are not Bullet's defaults, in the keys' order.
void write_solver(TextWriter& writer, const SolverSettings& solver) {
    const SolverSettings defaults;
    for (const SolverNumberKey& entry : SOLVER_NUMBER_KEYS)
        if (solver.*entry.member != defaults.*entry.member) write_number(writer, entry.key, solver.*entry.member);
    for (const SolverIntegerKey& entry : SOLVER_INTEGER_KEYS)
        if (solver.*entry.member != defaults.*entry.member) write_integer(writer, entry.key, solver.*entry.member);
}

bool has_solver_settings(const SolverSettings& solver) {
    const SolverSettings defaults;
    for (const SolverNumberKey& entry : SOLVER_NUMBER_KEYS)
        if (solver.*entry.member != defaults.*entry.member) return true;
    for (const SolverIntegerKey& entry : SOLVER_INTEGER_KEYS)
        if (solver.*entry.member != defaults.*entry.member) return true;
    return false;
}

// The world's own gravity and its solver settings, each left out where it is
// the default, and the whole key where both are.
void write_world(TextWriter& writer, const WorldSettings& world) {
    const bool has_solver = has_solver_settings(world.solver);
    if (!world.has_gravity && !has_solver) return;
    begin_member(writer, keys::world);
    open_container(writer, '{');
    if (world.has_gravity) write_vec3(writer, keys::gravity, world.gravity);
    if (has_solver) {
        begin_member(writer, keys::solver);
        open_container(writer, '{');
        write_solver(writer, world.solver);
        close_container(writer, '}');
    }
    close_container(writer, '}');
}

bool write_elements(TextWriter& writer, const Scene& scene) {
    const bool physics_02 = scene.schema == DocumentSchema::physics_02;
    return write_entries(writer, keys::bodies, scene, scene.bodies, scene.body_order, write_body_entry) &&
           write_entries(writer, keys::constraints, scene, scene.constraints, scene.constraint_order,
                         physics_02 ? write_recorded_constraint : write_constraint);
}

}  // namespace

bool write_json_text(const Scene& scene, int indent, TextBlocks& text, std::string& undecodable_name) {
    TextWriter writer{text, indent, 0, true, {}};
    open_container(writer, '{');
    if (scene.coordinate_system != DEFAULT_COORDINATE_SYSTEM) write_coordinate_system(writer, scene.coordinate_system);
    if (scene.schema == DocumentSchema::physics_02) write_world(writer, scene.world);
    if (!write_elements(writer, scene)) {
        undecodable_name = writer.undecodable_name;
        return false;
    }
    begin_member(writer, keys::schema);
    append_text(writer, scene.schema == DocumentSchema::physics_02 ? SCHEMA_02_URL : SCHEMA_URL);
    close_container(writer, '}');
    return true;
}

}  // namespace morvex

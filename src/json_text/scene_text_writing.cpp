#include "json_text/scene_text_writing.h"

#include <stdexcept>
#include <variant>

#include "json_text/number_text.h"
#include "json_text/text_writer.h"
#include "scene/document_key_names.h"
#include "scene/enum_names.h"
#include "scene/format_text.h"
#include "scene/identity_placement.h"

namespace morvex {
namespace {

namespace keys = key_names;

// The names of the enumerations are ASCII, like the keys. A value without a
// name is a fault of the code that made the Scene, which the module raises as
// the SystemError the document writer raises for it.
template <typename Enum>
void write_enum_name(TextWriter& writer, Enum value) {
    const char* name = to_name(value);
    if (!name) throw std::logic_error(format_text("Enumeration value %d has no name", static_cast<int>(value)));
    append_text(writer, name);
}

void write_number(TextWriter& writer, const char* key, double value) {
    begin_member(writer, key);
    append_double(writer.text, value);
}

void write_vec3(TextWriter& writer, const char* key, const Vec3& value) {
    begin_member(writer, key);
    append_vec3(writer, value);
}

void write_vec3_list(TextWriter& writer, const char* key, const std::vector<Vec3>& values) {
    begin_member(writer, key);
    open_container(writer, '[');
    for (const Vec3& value : values) {
        begin_item(writer);
        append_vec3(writer, value);
        end_block_when_full(writer.blocks);
    }
    close_container(writer, ']');
}

void write_index_list(TextWriter& writer, const char* key, const std::vector<std::uint32_t>& indices) {
    begin_member(writer, key);
    open_container(writer, '[');
    for (const std::uint32_t index : indices) {
        begin_item(writer);
        append_index(writer.text, index);
        end_block_when_full(writer.blocks);
    }
    close_container(writer, ']');
}

template <typename Enum>
void write_enum(TextWriter& writer, const char* key, Enum value) {
    begin_member(writer, key);
    write_enum_name(writer, value);
}

void write_transform(TextWriter& writer, const char* key, const Transform& transform) {
    begin_member(writer, key);
    open_container(writer, '{');
    write_vec3(writer, keys::translation, transform.translation);
    begin_member(writer, keys::basis);
    open_container(writer, '[');
    for (const Vec3& row : transform.basis) {
        begin_item(writer);
        append_vec3(writer, row);
    }
    close_container(writer, ']');
    close_container(writer, '}');
}

void write_limits(TextWriter& writer, const char* key, const Limits& limits) {
    begin_member(writer, key);
    open_container(writer, '{');
    write_vec3(writer, keys::upper, limits.upper);
    write_vec3(writer, keys::lower, limits.lower);
    close_container(writer, '}');
}

void write_shape(TextWriter& writer, const Shape& shape);

// The keys of each kind of shape, after "type" and "transform".
struct ParameterWriter {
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
    close_container(writer, '}');
}

void write_body(TextWriter& writer, const Body& body) {
    write_enum(writer, keys::type, body.type);
    write_number(writer, keys::mass, double(body.mass));
    write_number(writer, keys::friction, double(body.friction));
    write_number(writer, keys::restitution, double(body.restitution));
    write_transform(writer, keys::transform, body.transform);
    write_shape(writer, body.shape);
}

bool write_name_member(TextWriter& writer, const char* key, const std::string& name) {
    begin_member(writer, key);
    return append_text(writer, name);
}

bool write_constraint(TextWriter& writer, const Constraint& constraint) {
    if (!write_name_member(writer, keys::body_a_name, constraint.body_a_name) ||
        !write_name_member(writer, keys::body_b_name, constraint.body_b_name))
        return false;
    write_transform(writer, keys::transform, constraint.transform);
    write_limits(writer, keys::linear_limits, constraint.linear_limits);
    write_limits(writer, keys::angular_limits, constraint.angular_limits);
    return true;
}

// One member per element, under its name, in name order.
template <typename Element, typename ElementWriter>
bool write_entries(TextWriter& writer, const char* key, const std::map<std::string, Element>& elements,
                   ElementWriter write_element) {
    begin_member(writer, key);
    open_container(writer, '{');
    for (const auto& entry : elements) {
        if (!begin_member(writer, entry.first)) return false;
        open_container(writer, '{');
        if (!write_element(writer, entry.second)) return false;
        close_container(writer, '}');
        end_block_when_full(writer.blocks);
    }
    close_container(writer, '}');
    return true;
}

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

}  // namespace

bool write_json_text(const Scene& scene, int indent, TextBlocks& text, std::string& undecodable_name) {
    begin_text(text);
    TextWriter writer{text, text.current, indent, 0, true, {}};
    open_container(writer, '{');
    if (scene.coordinate_system != DEFAULT_COORDINATE_SYSTEM) write_coordinate_system(writer, scene.coordinate_system);
    if (!write_entries(writer, keys::bodies, scene.bodies, write_body_entry) ||
        !write_entries(writer, keys::constraints, scene.constraints, write_constraint)) {
        undecodable_name = writer.undecodable_name;
        return false;
    }
    begin_member(writer, keys::schema);
    append_text(writer, SCHEMA_URL);
    close_container(writer, '}');
    return true;
}

}  // namespace morvex

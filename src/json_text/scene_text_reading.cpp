#include "json_text/scene_text_reading.h"

#include <string_view>
#include <utility>

#include "json_text/text_reader.h"
#include "scene/doubtful_values.h"
#include "scene/document_key_names.h"
#include "scene/entry_names.h"

namespace morvex {
namespace {

namespace keys = key_names;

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

bool read_transform(TextReader& reader, Transform& transform) {
    return read_required(reader, keys::translation, read_float3, transform.translation) &&
           read_required(reader, keys::basis, read_basis, transform.basis);
}

bool read_limits(TextReader& reader, Limits& limits) {
    return read_required(reader, keys::upper, read_float3, limits.upper) &&
           read_required(reader, keys::lower, read_float3, limits.lower);
}

bool read_axial_shape(TextReader& reader, AxialParameters& parameters) {
    return read_optional(reader, keys::axis, read_enum, parameters.axis, Axis::y) &&
           read_required(reader, keys::radius, read_number, parameters.radius) &&
           read_required(reader, keys::length, read_number, parameters.length);
}

bool read_mesh(TextReader& reader, MeshParameters& mesh) {
    return read_required(reader, keys::indices, read_index_list, mesh.indices) &&
           read_required(reader, keys::vertices, read_float3_list, mesh.vertices);
}

// The parameters of the type start empty; keys of other types are ignored.
bool read_parameters(TextReader& reader, ShapeType type, ShapeParameters& parameters) {
    switch (type) {
    case ShapeType::box:
        return read_required(reader, keys::extents, read_float3, parameters.emplace<BoxParameters>().extents);
    case ShapeType::sphere:
        return read_required(reader, keys::radius, read_number, parameters.emplace<SphereParameters>().radius);
    case ShapeType::cylinder:
        return read_axial_shape(reader, parameters.emplace<CylinderParameters>());
    case ShapeType::capsule:
        return read_axial_shape(reader, parameters.emplace<CapsuleParameters>());
    case ShapeType::hull:
        return read_required(reader, keys::points, read_float3_list, parameters.emplace<HullParameters>().points);
    case ShapeType::mesh:
        return read_mesh(reader, parameters.emplace<MeshParameters>());
    case ShapeType::cone:
    case ShapeType::multi_sphere:
    case ShapeType::plane:
    case ShapeType::compound:
    case ShapeType::none:
        break;
    }
    return true;
}

// The text is physics-01's, which knows no shape kind after mesh.
bool read_shape_type(TextReader& reader, ShapeType& type) {
    if (!read_enum(reader, type)) return false;
    if (type <= LAST_PHYSICS_01_SHAPE) return true;
    return fail(reader, FaultType::value_error, unknown_enum_message(to_name(type)));
}

bool read_shape(TextReader& reader, Shape& shape) {
    ShapeType type = ShapeType::none;
    return read_required(reader, keys::type, read_shape_type, type) &&
           read_optional(reader, keys::transform, read_transform, shape.transform, Transform{}) &&
           read_parameters(reader, type, shape.parameters);
}

bool read_body(TextReader& reader, Body& body) {
    return read_required(reader, keys::type, read_enum, body.type) &&
           read_required(reader, keys::mass, read_number, body.mass) &&
           read_required(reader, keys::friction, read_number, body.friction) &&
           read_required(reader, keys::restitution, read_number, body.restitution) &&
           read_required(reader, keys::transform, read_transform, body.transform) &&
           read_required(reader, keys::shape, read_shape, body.shape);
}

bool read_constraint(TextReader& reader, Constraint& constraint) {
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
    return read_entries(reader, read_constraint, insert_constraint, find_doubtful_constraint, scene);
}

bool check_coordinate_system(TextReader& reader, const Scene& scene) {
    if (reader.doubtful_values) find_doubtful_coordinate_system(scene.coordinate_system, *reader.doubtful_values);
    return true;
}

// Keys are read in a fixed order, which decides the fault reported for a
// document with several.
bool read_scene(TextReader& reader, Scene& scene) {
    return check_type(reader, simdjson::dom::element_type::OBJECT) &&
           read_optional(reader, keys::coordinate_system, read_coordinate_system, scene.coordinate_system,
                         DEFAULT_COORDINATE_SYSTEM) &&
           check_coordinate_system(reader, scene) && read_required(reader, keys::bodies, read_bodies, scene) &&
           read_required(reader, keys::constraints, read_constraints, scene);
}

// physics-02 documents are read through the document for now.
bool names_physics_02(simdjson::dom::element document) {
    simdjson::dom::object object;
    if (document.get_object().get(object) != simdjson::SUCCESS) return false;
    for (const simdjson::dom::key_value_pair& field : distinct_fields(object)) {
        std::string_view text;
        if (field.key == keys::schema && field.value.get_string().get(text) == simdjson::SUCCESS)
            return text == SCHEMA_02_URL;
    }
    return false;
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
    if (names_physics_02(reader.current)) return TextReading::refused;
    if (read_scene(reader, scene)) {
        if (warnings) find_unknown_keys(reader.current, warnings->unknown_keys);
        return TextReading::read;
    }
    fault = {reader.fault_type, fault_text(reader.path, reader.message)};
    return TextReading::faulty;
}

}  // namespace morvex

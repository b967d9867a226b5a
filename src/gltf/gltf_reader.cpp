#include "gltf/gltf_reader.h"

#include <cmath>
#include <map>

#include <LinearMath/btConvexHullComputer.h>

#include "gltf/frame_mapping.h"
#include "gltf/glb_container.h"
#include "gltf/gltf_messages.h"
#include "gltf/gltf_node_tree.h"
#include "gltf/json_values.h"
#include "gltf/transform_math.h"
#include "scene/enum_names.h"
#include "scene/format_text.h"

namespace morvex {
namespace {

using simdjson::dom::element;

constexpr double DEGREES = 180.0 / 3.14159265358979323846;
constexpr double PI = 3.14159265358979323846;
constexpr double AGREEMENT = 1e-5;
constexpr double DEFAULT_FRICTION = 0.6;

struct Reader {
    element asset;
    const GltfBuffers& buffers;
    const ReadingOptions& options;
    ReadingReport& report;
    std::string& error;
    FrameMapping mapping;
    std::vector<GltfNode> nodes;
    std::map<std::int64_t, std::string> body_names;  // by body node
    std::vector<element> meshes, shapes, materials, joints;
};

bool agrees(double a, double b) { return std::fabs(a - b) <= AGREEMENT * std::fmax(1.0, std::fabs(b)); }
bool agrees(const Vec3& a, const Vec3& b) { return agrees(a.x, b.x) && agrees(a.y, b.y) && agrees(a.z, b.z); }

template <typename Value>
bool read_triple(Value value, Vec3& triple) {
    simdjson::dom::array array;
    if (value.get(array) != simdjson::SUCCESS || array.size() != 3) return false;
    double numbers[3];
    std::size_t i = 0;
    for (element item : array) {
        if (item.get(numbers[i++]) != simdjson::SUCCESS) return false;
    }
    triple = {numbers[0], numbers[1], numbers[2]};
    return true;
}

template <typename Value>
bool read_basis(Value value, Vec3 (&basis)[3]) {
    simdjson::dom::array array;
    if (value.get(array) != simdjson::SUCCESS || array.size() != 3) return false;
    std::size_t i = 0;
    for (element column : array) {
        if (!read_triple(column, basis[i++])) return false;
    }
    return true;
}

// The extras' basis where the glTF basis agrees with it: the writer's exact
// values, unless a viewer turned the node.
void restore_basis(const GltfNode& node, const char* key, Transform& transform) {
    Vec3 basis[3];
    if (!node.has_morvex || !read_basis(node.morvex[key], basis)) return;
    for (int i = 0; i < 3; ++i) {
        if (!agrees(transform.basis[i], narrowed(basis[i]))) return;
    }
    for (int i = 0; i < 3; ++i) transform.basis[i] = basis[i];
}

// Fails the reading, or with skip_unsupported records the part as left out.
bool unsupported(Reader& reader, std::uint64_t node, const char* kind, const std::string& what) {
    if (!reader.options.skip_unsupported) {
        reader.error = node_message(reader.nodes[node].name, node, what + " is not supported");
        return false;
    }
    add_left_out(reader.report, kind, reader.nodes[node].name);
    return true;
}

std::string extras_text(const GltfNode& node, const char* key) {
    return node.has_morvex ? std::string(value_or<std::string_view>(node.morvex[key], "")) : std::string();
}

// The glTF axis the shape's y was turned to, and the scene axis it came from.
Axis shape_axis(const Reader& reader, const GltfNode& body_node) {
    Axis axis = Axis::y;
    if (from_name(extras_text(body_node, "axis"), axis)) return axis;
    for (int i = 0; i < 3; ++i) {
        if (reader.mapping.axis[i] == 1) return static_cast<Axis>(i);
    }
    return Axis::y;
}

double length_of(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The node scale of an implicit shape: taken out of the basis into the sizes.
Vec3 take_scale(Transform& placement) {
    Vec3 scale;
    for (int i = 0; i < 3; ++i) {
        const double length = length_of(placement.basis[i]);
        component(scale, i) = std::fabs(length - 1.0) <= AGREEMENT ? 1.0 : length;
        Vec3& column = placement.basis[i];
        if (component(scale, i) != 1.0 && length > 0.0) column = {column.x / length, column.y / length, column.z / length};
    }
    return scale;
}

bool read_mesh_geometry(Reader& reader, std::int64_t mesh, std::vector<Vec3>& vertices,
                        std::vector<std::uint32_t>& indices) {
    simdjson::dom::array primitives;
    element description;
    if (!item_at(reader.meshes, static_cast<std::uint64_t>(mesh), description) ||
        description["primitives"].get(primitives) != simdjson::SUCCESS) {
        reader.error = format_text("Mesh #%lld does not exist", static_cast<long long>(mesh));
        return false;
    }
    for (element primitive : primitives) {
        std::uint64_t positions = 0;
        if (primitive["attributes"]["POSITION"].get(positions) != simdjson::SUCCESS) continue;
        std::vector<Vec3> part;
        if (!read_vec3_accessor(reader.buffers, positions, part, reader.error)) return false;
        // Primitives may view the same vertices again and again; indices stay 32-bit.
        if (part.size() > UINT32_MAX - vertices.size()) {
            reader.error = format_text("Mesh #%lld has more than 2^32 - 1 vertices", static_cast<long long>(mesh));
            return false;
        }
        const std::uint32_t first = static_cast<std::uint32_t>(vertices.size());
        std::uint64_t index_accessor = 0;
        std::vector<std::uint32_t> part_indices;
        if (primitive["indices"].get(index_accessor) == simdjson::SUCCESS) {
            if (!read_index_accessor(reader.buffers, index_accessor, part_indices, reader.error)) return false;
        } else {
            for (std::uint32_t i = 0; i < part.size(); ++i) part_indices.push_back(i);
        }
        if (number_or(primitive, "mode", 4) == 4) {
            for (std::uint32_t index : part_indices) {
                if (index >= part.size()) {
                    reader.error = format_text("Mesh #%lld: an index beyond its vertices", static_cast<long long>(mesh));
                    return false;
                }
                indices.push_back(first + index);
            }
        }
        vertices.insert(vertices.end(), part.begin(), part.end());
    }
    return true;
}

struct ColliderShape {
    Shape shape;
    bool supported = true;
};

bool implicit_shape(Reader& reader, std::uint64_t collider_node, const GltfNode& body_node, std::uint64_t index,
                    Transform placement, ColliderShape& result) {
    element shape;
    std::string_view type;
    if (!item_at(reader.shapes, index, shape) ||
        shape["type"].get(type) != simdjson::SUCCESS) {
        reader.error = node_message(reader.nodes[collider_node].name, collider_node, "its collider's shape does not exist");
        return false;
    }
    const auto members = shape[type];
    const Vec3 scale = take_scale(placement);
    if (type == "box") {
        Vec3 size = {1.0, 1.0, 1.0};
        read_triple(members["size"], size);
        Vec3 extents;
        for (int i = 0; i < 3; ++i) {
            const int axis = reader.mapping.axis[i];
            component(extents, i) = component(size, axis) * component(scale, axis);
        }
        result.shape.parameters = BoxParameters{extents};
    } else if (type == "sphere") {
        const double radius = number_or(members, "radius", 0.5);
        if (extras_text(body_node, "shape") == "capsule") {
            const Axis axis = shape_axis(reader, body_node);
            Transform back;
            invert(axis_turn(reader.mapping.axis[static_cast<int>(axis)]), back);
            placement = compose(placement, back);
            result.shape.parameters = CapsuleParameters{{axis, radius * scale.x, 0.0}};
        } else {
            result.shape.parameters = SphereParameters{radius * scale.x};
        }
    } else if (type == "capsule" || type == "cylinder") {
        const double top = number_or(members, "radiusTop", 0.25), bottom = number_or(members, "radiusBottom", 0.25);
        const double height = number_or(members, "height", 0.5);
        if (top != bottom || scale.x != scale.z) {
            result.supported = false;
            return unsupported(reader, collider_node, LEFT_OUT_TAPERED,
                               format_text("a %.*s with radii %g and %g", static_cast<int>(type.size()), type.data(),
                                           bottom * scale.x, top * scale.z));
        }
        const Axis axis = shape_axis(reader, body_node);
        Transform back;
        invert(axis_turn(reader.mapping.axis[static_cast<int>(axis)]), back);
        placement = compose(placement, back);
        const AxialParameters axial{axis, top * scale.x, height * scale.y};
        if (type == "capsule") {
            result.shape.parameters = CapsuleParameters{axial};
        } else {
            result.shape.parameters = CylinderParameters{axial};
        }
    } else {
        result.supported = false;
        return unsupported(reader, collider_node, LEFT_OUT_PLANES,
                           format_text("a shape of type '%.*s'", static_cast<int>(type.size()), type.data()));
    }
    result.shape.transform = placement;
    return true;
}

Vec3 extents_of(const std::vector<Vec3>& vertices) {
    if (vertices.empty()) return {};
    Vec3 low = vertices[0], high = vertices[0];
    for (const Vec3& v : vertices) {
        for (int axis = 0; axis < 3; ++axis) {
            component(low, axis) = std::fmin(component(low, axis), component(v, axis));
            component(high, axis) = std::fmax(component(high, axis), component(v, axis));
        }
    }
    return {high.x - low.x, high.y - low.y, high.z - low.z};
}

bool mesh_shape(Reader& reader, std::uint64_t collider_node, const GltfNode& body_node, std::uint64_t geometry_node,
                bool convex, Transform placement, ColliderShape& result) {
    if (geometry_node >= reader.nodes.size() || reader.nodes[geometry_node].mesh == NO_NODE) {
        reader.error = node_message(reader.nodes[collider_node].name, collider_node, "its collider's node has no mesh");
        return false;
    }
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    if (!read_mesh_geometry(reader, reader.nodes[geometry_node].mesh, vertices, indices)) return false;
    const std::string written_as = extras_text(body_node, "shape");
    if (!convex && written_as == "box") {
        const Vec3 size = extents_of(vertices);
        Vec3 extents;
        for (int i = 0; i < 3; ++i) component(extents, i) = component(size, reader.mapping.axis[i]);
        Vec3 written;
        if (read_triple(body_node.morvex["extents"], written) && agrees(extents, narrowed(written))) extents = written;
        result.shape.parameters = BoxParameters{extents};
        result.shape.transform = from_gltf(reader.mapping, placement);
        return true;
    }
    if (!convex && written_as == "cylinder") {
        double radius = 0.0;
        for (const Vec3& v : vertices) radius = std::fmax(radius, std::sqrt(v.x * v.x + v.z * v.z));
        const double written = number_or(body_node.morvex, "radius", -1.0);
        if (agrees(radius, static_cast<float>(written))) radius = written;
        const Axis axis = shape_axis(reader, body_node);
        Transform back;
        invert(axis_turn(reader.mapping.axis[static_cast<int>(axis)]), back);
        result.shape.parameters = CylinderParameters{{axis, radius, 0.0}};
        result.shape.transform = from_gltf(reader.mapping, compose(placement, back));
        return true;
    }
    for (Vec3& vertex : vertices) vertex = from_gltf(reader.mapping, vertex);
    result.shape.transform = from_gltf(reader.mapping, placement);
    if (convex) {
        result.shape.parameters = HullParameters{std::move(vertices)};
        return true;
    }
    if (reader.nodes[collider_node].moving && written_as != "mesh") {
        result.supported = false;
        return unsupported(reader, collider_node, LEFT_OUT_MOVING_MESHES, "a mesh on a moving body");
    }
    if (reader.mapping.mirrored) {
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
    }
    result.shape.parameters = MeshParameters{std::move(indices), std::move(vertices)};
    return true;
}

// The shape of a collider node, placed in its body's frame.
bool read_collider(Reader& reader, std::uint64_t collider_node, ColliderShape& result) {
    const GltfNode& node = reader.nodes[collider_node];
    const GltfNode& body_node = reader.nodes[node.body];
    const element collider = node.physics["collider"];
    if (collider["collisionFilter"].error() == simdjson::SUCCESS &&
        !unsupported(reader, collider_node, LEFT_OUT_FILTERS, "a collision filter"))
        return false;
    const Transform placement = relative_to(reader.nodes, collider_node, node.body);
    std::uint64_t index = 0;
    bool placed = false;
    if (collider["geometry"]["shape"].get(index) == simdjson::SUCCESS) {
        if (!implicit_shape(reader, collider_node, body_node, index, placement, result)) return false;
        result.shape.transform = from_gltf(reader.mapping, result.shape.transform);
        placed = true;
    } else if (collider["geometry"]["node"].get(index) == simdjson::SUCCESS) {
        const bool convex = value_or<bool>(collider["geometry"]["convexHull"], false);
        if (!mesh_shape(reader, collider_node, body_node, index, convex, placement, result)) return false;
        placed = true;
    }
    if (!placed) {
        reader.error = node_message(node.name, collider_node, "its collider has no geometry");
        return false;
    }
    result.shape.transform = with_narrowed_basis(result.shape.transform);
    restore_basis(body_node, "shape_basis", result.shape.transform);
    return true;
}

double shape_volume(const Shape& shape) {
    switch (shape_type(shape)) {
        case ShapeType::box: {
            const Vec3& e = std::get<BoxParameters>(shape.parameters).extents;
            return e.x * e.y * e.z;
        }
        case ShapeType::sphere: {
            const double r = std::get<SphereParameters>(shape.parameters).radius;
            return 4.0 / 3.0 * PI * r * r * r;
        }
        case ShapeType::capsule: {
            const AxialParameters& a = std::get<CapsuleParameters>(shape.parameters);
            return PI * a.radius * a.radius * (a.length + 4.0 / 3.0 * a.radius);
        }
        case ShapeType::cylinder: {
            const AxialParameters& a = std::get<CylinderParameters>(shape.parameters);
            return PI * a.radius * a.radius * a.length;
        }
        case ShapeType::hull: {
            const std::vector<Vec3>& points = std::get<HullParameters>(shape.parameters).points;
            std::vector<double> coordinates;
            for (const Vec3& p : points) coordinates.insert(coordinates.end(), {p.x, p.y, p.z});
            btConvexHullComputer hull;
            hull.compute(coordinates.data(), 3 * sizeof(double), static_cast<int>(points.size()), 0.0, 0.0);
            double volume = 0.0;
            for (int face = 0; face < hull.faces.size(); ++face) {
                const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[face]];
                const btVector3& a = hull.vertices[first->getSourceVertex()];
                for (const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
                     edge->getNextEdgeOfFace() != first; edge = edge->getNextEdgeOfFace()) {
                    const btVector3& b = hull.vertices[edge->getSourceVertex()];
                    const btVector3& c = hull.vertices[edge->getTargetVertex()];
                    volume += a.dot(b.cross(c)) / 6.0;
                }
            }
            return std::fabs(volume);
        }
        default:
            return 0.0;
    }
}

// Type and mass from the body node's motion, the extras restoring a static
// body's mass and a dynamic body of mass 0.
void read_motion(Reader& reader, const GltfNode& body_node, const std::string& name, Body& body) {
    const std::string written_type = extras_text(body_node, "type");
    const double written_mass = body_node.has_morvex ? number_or(body_node.morvex, "mass", 0.0) : 0.0;
    if (!body_node.moving) {
        body.type = BodyType::static_;
        body.mass = written_type == "static" ? written_mass : 0.0;
        return;
    }
    const element motion = body_node.physics["motion"];
    const bool kinematic = value_or<bool>(motion["isKinematic"], false);
    double mass = 0.0;
    const bool has_mass = motion["mass"].get(mass) == simdjson::SUCCESS;
    if (kinematic || (has_mass && mass == 0.0 && written_type != "dynamic")) {
        body.type = BodyType::kinematic;
        body.mass = has_mass ? mass : 0.0;
        return;
    }
    body.type = BodyType::dynamic;
    body.mass = mass;
    if (!has_mass) {
        body.mass = static_cast<float>(shape_volume(body.shape));
        add_left_out(reader.report, MASS_FROM_VOLUME, name);
    }
}

void read_material(Reader& reader, const GltfNode& collider_node, Body& body) {
    std::uint64_t index = 0;
    element material;
    body.friction = DEFAULT_FRICTION;
    body.restitution = 0.0;
    if (collider_node.physics["collider"]["physicsMaterial"].get(index) != simdjson::SUCCESS ||
        !item_at(reader.materials, index, material))
        return;
    body.friction = number_or(material, "dynamicFriction", DEFAULT_FRICTION);
    body.restitution = number_or(material, "restitution", 0.0);
}

// Names from the nodes: a missing name, or one of several nodes, becomes "node-N".
std::string unique_name(const std::vector<GltfNode>& nodes, std::uint64_t index, const std::map<std::string, int>& uses) {
    const GltfNode& node = nodes[index];
    if (node.named && uses.at(node.name) == 1) return node.name;
    return "node-" + std::to_string(index);
}

bool read_bodies(Reader& reader, Scene& scene) {
    std::map<std::int64_t, std::vector<std::uint64_t>> colliders;
    std::map<std::string, int> uses;
    for (std::uint64_t i = 0; i < reader.nodes.size(); ++i) {
        GltfNode& node = reader.nodes[i];
        if (!node.in_scene || !node.has_physics) continue;
        if (node.physics["trigger"].error() == simdjson::SUCCESS && !unsupported(reader, i, LEFT_OUT_TRIGGERS, "a trigger"))
            return false;
        if (node.physics["collider"].error() != simdjson::SUCCESS) continue;
        colliders[node.body].push_back(i);
    }
    for (std::uint64_t i = 0; i < reader.nodes.size(); ++i) {
        const GltfNode& node = reader.nodes[i];
        if (node.in_scene && node.body == static_cast<std::int64_t>(i)) ++uses[node.name];
    }
    for (std::uint64_t i = 0; i < reader.nodes.size(); ++i) {
        const GltfNode& node = reader.nodes[i];
        if (!node.in_scene || node.body != static_cast<std::int64_t>(i)) continue;
        const std::vector<std::uint64_t>& own = colliders[node.body];
        if (own.size() != 1) {
            if (!unsupported(reader, i, own.empty() ? LEFT_OUT_NO_COLLIDER : LEFT_OUT_COLLIDERS,
                             own.empty() ? "a body without a collider" : format_text("a body of %zu colliders", own.size())))
                return false;
            continue;
        }
        ColliderShape collider;
        if (!read_collider(reader, own[0], collider)) return false;
        if (!collider.supported) continue;
        const std::string name = unique_name(reader.nodes, i, uses);
        Body body;
        body.shape = std::move(collider.shape);
        body.transform = with_narrowed_basis(from_gltf(reader.mapping, node.world));
        restore_basis(node, "basis", body.transform);
        read_motion(reader, node, name, body);
        read_material(reader, reader.nodes[own[0]], body);
        reader.body_names.emplace(static_cast<std::int64_t>(i), name);
        insert_body(scene, name, std::move(body));
    }
    return true;
}

// One 1D limit on glTF axis k becomes the bounds of the scene axis mapped to it.
bool read_limit(Reader& reader, std::uint64_t node, element limit, Constraint& constraint) {
    simdjson::dom::array linear, angular;
    const bool is_linear = limit["linearAxes"].get(linear) == simdjson::SUCCESS;
    const bool is_angular = limit["angularAxes"].get(angular) == simdjson::SUCCESS;
    simdjson::dom::array& axes = is_linear ? linear : angular;
    if ((!is_linear && !is_angular) || axes.size() != 1) return unsupported(reader, node, LEFT_OUT_LIMITS, "a cone or distance limit");
    double low = 0.0, high = 0.0;
    if (limit["min"].get(low) != simdjson::SUCCESS || limit["max"].get(high) != simdjson::SUCCESS ||
        limit["stiffness"].error() == simdjson::SUCCESS)
        return unsupported(reader, node, LEFT_OUT_OPEN_LIMITS, "a limit open on one side or soft");
    std::uint64_t gltf_axis = 0;
    if (axes.at(0).get(gltf_axis) != simdjson::SUCCESS || gltf_axis > 2) {
        reader.error = node_message(reader.nodes[node].name, node, "its joint limits an axis other than 0, 1 or 2");
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (static_cast<std::uint64_t>(reader.mapping.axis[i]) != gltf_axis) continue;
        const double sign = reader.mapping.sign[i] * (is_angular && reader.mapping.mirrored ? -1.0 : 1.0);
        const double unit = is_angular ? DEGREES : 1.0;
        Limits& limits = is_angular ? constraint.angular_limits : constraint.linear_limits;
        component(limits.lower, i) = static_cast<float>(std::fmin(sign * low, sign * high) * unit);
        component(limits.upper, i) = static_cast<float>(std::fmax(sign * low, sign * high) * unit);
    }
    return true;
}

// The extras' limits, axis by axis, where glTF's agree with them.
void restore_limits(const GltfNode& node, const char* key, Limits& limits) {
    Vec3 lower, upper;
    if (!node.has_morvex || !read_triple(node.morvex[key]["lower"], lower) || !read_triple(node.morvex[key]["upper"], upper))
        return;
    for (int i = 0; i < 3; ++i) {
        const double read_lower = component(limits.lower, i), read_upper = component(limits.upper, i);
        const double written_lower = component(lower, i), written_upper = component(upper, i);
        const bool both_free = read_lower > read_upper && !(written_lower <= written_upper);
        if (both_free || (agrees(read_lower, static_cast<float>(written_lower)) &&
                          agrees(read_upper, static_cast<float>(written_upper)))) {
            component(limits.lower, i) = written_lower;
            component(limits.upper, i) = written_upper;
        }
    }
}

bool read_joint(Reader& reader, std::uint64_t index, const std::string& name, Scene& scene) {
    const GltfNode& node = reader.nodes[index];
    const element joint = node.physics["joint"];
    std::uint64_t connected = 0, description = 0;
    element limits_description;
    if (joint["connectedNode"].get(connected) != simdjson::SUCCESS || connected >= reader.nodes.size() ||
        joint["joint"].get(description) != simdjson::SUCCESS ||
        !item_at(reader.joints, description, limits_description)) {
        reader.error = node_message(node.name, index, "its joint names no connected node or joint description");
        return false;
    }
    const std::int64_t body_b = reader.nodes[connected].in_scene ? reader.nodes[connected].body : NO_NODE;
    if (node.body == NO_NODE || body_b == NO_NODE) return unsupported(reader, index, LEFT_OUT_WORLD_JOINTS, "a joint attached to the world");
    if (!reader.body_names.count(node.body) || !reader.body_names.count(body_b)) {
        add_left_out(reader.report, LEFT_OUT_JOINED_BODIES, node.name);
        return true;
    }
    simdjson::dom::array drives;
    if (limits_description["drives"].get(drives) == simdjson::SUCCESS && drives.size() > 0 &&
        !unsupported(reader, index, LEFT_OUT_DRIVES, "a joint drive"))
        return false;
    Constraint constraint;
    constraint.body_a_name = reader.body_names.at(node.body);
    constraint.body_b_name = reader.body_names.at(body_b);
    constraint.transform = narrowed(from_gltf(reader.mapping, node.world));
    Vec3 translation;
    restore_basis(node, "basis", constraint.transform);
    if (node.has_morvex && read_triple(node.morvex["translation"], translation) &&
        agrees(constraint.transform.translation, narrowed(translation)))
        constraint.transform.translation = translation;
    for (Limits* limits : {&constraint.angular_limits, &constraint.linear_limits}) {
        limits->lower = {1.0, 1.0, 1.0};
        limits->upper = {-1.0, -1.0, -1.0};
    }
    simdjson::dom::array limit_list;
    if (limits_description["limits"].get(limit_list) == simdjson::SUCCESS) {
        for (element limit : limit_list) {
            if (!read_limit(reader, index, limit, constraint)) return false;
        }
    }
    restore_limits(node, "angular_limits", constraint.angular_limits);
    restore_limits(node, "linear_limits", constraint.linear_limits);
    insert_constraint(scene, name, std::move(constraint));
    return true;
}

bool read_joints(Reader& reader, Scene& scene) {
    std::vector<std::uint64_t> joints;
    std::map<std::string, int> uses;
    for (std::uint64_t i = 0; i < reader.nodes.size(); ++i) {
        const GltfNode& node = reader.nodes[i];
        if (node.in_scene && node.has_physics && node.physics["joint"].error() == simdjson::SUCCESS) {
            joints.push_back(i);
            ++uses[node.name];
        }
    }
    for (std::uint64_t i : joints) {
        if (!read_joint(reader, i, unique_name(reader.nodes, i, uses), scene)) return false;
    }
    return true;
}

void read_coordinate_system(element asset, CoordinateSystem& system) {
    simdjson::dom::array names;
    if (asset["extras"]["morvex"]["coordinate_system"].get(names) != simdjson::SUCCESS || names.size() != 3) return;
    AxisDirection directions[3];
    std::size_t i = 0;
    for (element name : names) {
        std::string_view text;
        if (name.get(text) != simdjson::SUCCESS || !from_name(text, directions[i++])) return;
    }
    system = {directions[0], directions[1], directions[2]};
}

}  // namespace

bool read_gltf(const unsigned char* data, std::size_t length, const std::vector<GivenBuffer>& given,
               const ReadingOptions& options, Scene& scene, ReadingReport& report, std::string& error) {
    std::string json;
    const unsigned char* chunk = nullptr;
    std::size_t chunk_length = 0;
    if (is_glb(data, length)) {
        if (!split_glb(data, length, json, chunk, chunk_length, error)) return false;
    } else {
        json.assign(reinterpret_cast<const char*>(data), length);
    }
    simdjson::dom::parser parser;
    element asset;
    const simdjson::error_code parsed = parser.parse(json).get(asset);
    std::string_view version;
    if (parsed != simdjson::SUCCESS || asset["asset"]["version"].get(version) != simdjson::SUCCESS) {
        error = parsed != simdjson::SUCCESS ? format_text("Can't parse input as glTF: %s", simdjson::error_message(parsed))
                                            : std::string("Can't parse input as glTF: it has no asset version");
        return false;
    }
    GltfBuffers buffers;
    if (!load_buffers(asset, chunk, chunk_length, given, buffers, error)) return false;
    Reader reader{asset, buffers, options, report, error, {}, {}, {}, items_of(asset["meshes"]),
                  items_of(asset["extensions"]["KHR_implicit_shapes"]["shapes"]),
                  items_of(asset["extensions"]["KHR_physics_rigid_bodies"]["physicsMaterials"]),
                  items_of(asset["extensions"]["KHR_physics_rigid_bodies"]["physicsJoints"])};
    read_coordinate_system(asset, scene.coordinate_system);
    if (!make_frame_mapping(scene.coordinate_system, reader.mapping, error)) return false;
    return flatten_node_tree(asset, reader.nodes, error) && read_bodies(reader, scene) && read_joints(reader, scene);
}

}  // namespace morvex

#include "gltf/gltf_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <new>
#include <set>
#include <string_view>

#include <LinearMath/btMatrix3x3.h>

#include "gltf/body_record_extras.h"
#include "gltf/collision_filters.h"
#include "gltf/constraint_extras.h"
#include "gltf/frame_mapping.h"
#include "gltf/glb_container.h"
#include "gltf/gltf_messages.h"
#include "gltf/gltf_node_tree.h"
#include "gltf/hull_faces.h"
#include "gltf/inertia_diagonal.h"
#include "gltf/joint_matching.h"
#include "gltf/json_values.h"
#include "gltf/limit_signs.h"
#include "gltf/scaled_geometry.h"
#include "gltf/shape_turns.h"
#include "gltf/transform_math.h"
#include "scene/body_state_rules.h"
#include "scene/document_size.h"
#include "scene/enum_names.h"
#include "scene/format_text.h"
#include "scene/non_finite_numbers.h"
#include "scene/shape_margins.h"

namespace morvex {
namespace {

using simdjson::dom::element;

constexpr double DEGREES = 180.0 / 3.14159265358979323846;
constexpr double PI = 3.14159265358979323846;
constexpr double AGREEMENT = 1e-5;
// Bullet's CF_NO_CONTACT_RESPONSE: a sensor, which glTF calls a trigger.
constexpr std::int32_t NO_CONTACT_RESPONSE_FLAG = 4;
// glTF's default friction as the 32-bit float the writer writes it back as.
constexpr double DEFAULT_FRICTION = 0.6f;

// A mesh's triangles (or points), as glTF holds them.
struct MeshGeometry {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
};

struct Reader {
    element asset;
    const GltfBuffers& buffers;
    const ReadingOptions& options;
    ReadingReport& report;
    std::string& error;
    FrameMapping mapping;
    std::vector<GltfNode> nodes;
    std::map<std::int64_t, std::string> body_names;  // by body node
    std::set<std::int64_t> flat_bodies;               // body nodes of a basis Bullet cannot invert
    std::vector<element> meshes, shapes, materials, joints, filters;
    // Many bodies may share a mesh (instancing): each mesh is read once, and
    // the volume of its hull computed once.
    std::map<std::int64_t, MeshGeometry> geometries;
    std::map<std::int64_t, double> hull_volumes;
    // What the document and the meshes read so far take, and how much they may.
    std::size_t document_bytes = 0;
    std::size_t document_limit = 0;
    // Whether what was read needs physics-02: a shape kind, or a body field, physics-01 has no form for;
    // before the joints are read, also whether they do, as it decides the form they are read in.
    bool physics_02 = false;
};

bool within_document_limit(Reader& reader, std::size_t bytes) {
    reader.document_bytes += bytes;
    if (reader.document_bytes <= reader.document_limit) return true;
    reader.error = document_limit_message(reader.document_limit);
    return false;
}

// The tolerance is absolute up to a magnitude of 1 and relative to b above it: 1e-5 for b = 0.5,
// but 0.02 for b = 2000. NaN agrees with nothing, since the comparison is then false.
bool agrees(double a, double b) { return std::fabs(a - b) <= AGREEMENT * std::fmax(1.0, std::fabs(b)); }
bool agrees(const Vec3& a, const Vec3& b) { return agrees(a.x, b.x) && agrees(a.y, b.y) && agrees(a.z, b.z); }

// Sets triple only once all three numbers are read, so a default the caller put there survives a
// missing or malformed value.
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

// Unlike read_triple, this can fail with some columns already written, so the basis counts only on
// true.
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
// values, unless a viewer turned the node. False where there is none to restore.
bool restore_basis(const GltfNode& node, const char* key, Transform& transform) {
    Vec3 basis[3];
    if (!node.has_morvex || !read_basis(node.morvex[key], basis)) return false;
    for (int i = 0; i < 3; ++i) {
        if (!agrees(transform.basis[i], narrowed(basis[i]))) return false;
    }
    for (int i = 0; i < 3; ++i) transform.basis[i] = basis[i];
    return true;
}

// Fails the reading, or with skip_unsupported records the part as left out.
bool unsupported(Reader& reader, std::uint64_t node, const char* kind, const std::string& what) {
    // True means that the part was recorded and reading may go on, not that the part can be used.
    // Callers then skip it themselves, or set ColliderShape::supported to false.
    if (!reader.options.skip_unsupported) {
        reader.error = node_message(reader.nodes[node].name, node, what + " is not supported");
        return false;
    }
    add_left_out(reader.report, kind, reader.nodes[node].name);
    return true;
}

// An absent key reads as empty text, so callers can compare the result with a name without a
// separate test.
std::string extras_text(const GltfNode& node, const char* key) {
    return node.has_morvex ? std::string(value_or<std::string_view>(node.morvex[key], "")) : std::string();
}

// The glTF axis the shape's y was turned to, and the scene axis it came from.
Axis shape_axis(const Reader& reader, const GltfNode& body_node) {
    Axis axis = Axis::y;
    if (from_name(extras_text(body_node, "axis"), axis)) return axis;
    // Without an axis in the extras, this looks for the scene axis that maps to glTF's y, which is
    // index 1: with mapping.axis = {0, 2, 1} that is scene axis 2.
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
        // A length within 1e-5 of 1 counts as exactly 1, so rounding in a rotation does not change
        // the shape's sizes, and the column then stays as it is. Otherwise a column (0, 2, 0)
        // gives the scale 2 and becomes (0, 1, 0). A column of length 0 gives the scale 0 and is
        // not divided.
        component(scale, i) = std::fabs(length - 1.0) <= AGREEMENT ? 1.0 : length;
        Vec3& column = placement.basis[i];
        if (component(scale, i) != 1.0 && length > 0.0) column = {column.x / length, column.y / length, column.z / length};
    }
    return scale;
}

// The placement seen from the body's frame without its scale: S * placement.
Transform scaled_by(const Vec3& scale, Transform placement) {
    for (Vec3* v : {&placement.translation, &placement.basis[0], &placement.basis[1], &placement.basis[2]}) {
        *v = {v->x * scale.x, v->y * scale.y, v->z * scale.z};
    }
    return placement;
}

bool read_primitives(Reader& reader, std::int64_t mesh, MeshGeometry& geometry) {
    std::vector<Vec3>& vertices = geometry.vertices;
    std::vector<std::uint32_t>& indices = geometry.indices;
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
            // Whole triangles only: a part left over would join the next primitive's indices.
            part_indices.resize(part_indices.size() / 3 * 3);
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

// The mesh's geometry, read at its first use; null with the error set.
const MeshGeometry* mesh_geometry(Reader& reader, std::int64_t mesh) {
    const auto found = reader.geometries.find(mesh);
    if (found != reader.geometries.end()) return &found->second;
    MeshGeometry geometry;
    if (!read_primitives(reader, mesh, geometry) ||
        !within_document_limit(reader, geometry.vertices.size() * sizeof(Vec3) +
                                           geometry.indices.size() * sizeof(std::uint32_t)))
        return nullptr;
    return &reader.geometries.emplace(mesh, std::move(geometry)).first->second;
}

struct ColliderShape {
    Shape shape;
    bool supported = true;
    std::int64_t hull_mesh = NO_NODE;  // the mesh a hull's points are of
};

// A size of a shape the writer can give back: a radius above zero, a box's
// size or a capsule's or cylinder's height zero or above.
struct ShapeSize {
    const char* member;
    double value;
    bool may_be_zero;
};

bool sizes_taken(Reader& reader, std::uint64_t collider_node, std::string_view type,
                 std::initializer_list<ShapeSize> sizes) {
    for (const ShapeSize& size : sizes) {
        if (size.value > 0.0 || (size.may_be_zero && size.value == 0.0)) continue;
        reader.error = node_message(reader.nodes[collider_node].name, collider_node,
                                    format_text("its collider's %.*s has %s %g, which is %s zero",
                                                static_cast<int>(type.size()), type.data(), size.member, size.value,
                                                size.may_be_zero ? "below" : "not above"));
        return false;
    }
    return true;
}

// A flat box is flat on one axis: on two or three it has no form the writer
// can give back.
bool flat_on_one_axis_at_most(const Vec3& extents) {
    return (extents.x == 0.0) + (extents.y == 0.0) + (extents.z == 0.0) <= 1;
}

// A cone of glTF stands on its wider end; one whose top is the wider is turned over.
bool cone_shape(Reader& reader, std::uint64_t collider_node, const GltfNode& body_node, double top, double bottom,
                double height, const Vec3& scale, Transform& placement, ColliderShape& result) {
    if (!sizes_taken(reader, collider_node, "cone", {{"height", height, false}})) return false;
    if (bottom == 0.0) {
        Transform over;
        over.basis[1] = {0.0, -1.0, 0.0};
        over.basis[2] = {0.0, 0.0, -1.0};
        placement = compose(placement, over);
    }
    const Axis axis = shape_axis(reader, body_node);
    Transform back;
    invert(cone_turn(reader.mapping, axis), back);
    placement = compose(placement, back);
    result.shape.parameters = ConeParameters{{axis, std::fmax(top, bottom) * scale.x + 0.0, height * scale.y + 0.0}};
    reader.physics_02 = true;
    return true;
}

// glTF's plane is its node's xz plane: the normal and constant of the
// extras where the node still agrees with them.
void plane_shape(Reader& reader, const GltfNode& body_node, Transform& placement, ColliderShape& result) {
    const Vec3 normal = from_gltf(reader.mapping, placement.basis[1]);
    const Vec3 point = from_gltf(reader.mapping, placement.translation);
    PlaneParameters plane{normal, normal.x * point.x + normal.y * point.y + normal.z * point.z};
    Vec3 written_normal;
    const double written_constant = body_node.has_morvex ? number_or(body_node.morvex, "constant", 0.0) : 0.0;
    // The node holds the unit normal, and the constant scaled to it.
    if (body_node.has_morvex && read_triple(body_node.morvex["normal"], written_normal)) {
        const double length = length_of(written_normal);
        const Vec3 unit = {written_normal.x / length, written_normal.y / length, written_normal.z / length};
        if (length > 0.0 && agrees(plane.normal, unit) && agrees(plane.constant, written_constant / length))
            plane = {written_normal, written_constant};
    }
    Transform back;
    invert(plane_placement(to_gltf(reader.mapping, plane.normal), plane.constant), back);
    placement = compose(placement, back);
    // What remains of a plane this writer placed is no placement at all.
    if (agrees(placement.translation, Vec3{}) && agrees(placement.basis[0], Vec3{1.0, 0.0, 0.0}) &&
        agrees(placement.basis[1], Vec3{0.0, 1.0, 0.0}) && agrees(placement.basis[2], Vec3{0.0, 0.0, 1.0}))
        placement = Transform{};
    result.shape.parameters = plane;
    reader.physics_02 = true;
}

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
        if (!sizes_taken(reader, collider_node, type, {{"size", size.x, true}, {"size", size.y, true},
                                                       {"size", size.z, true}}))
            return false;
        if (!flat_on_one_axis_at_most(size)) {
            reader.error = node_message(reader.nodes[collider_node].name, collider_node,
                                        format_text("its collider's box of size %g, %g, %g is flat on more than one axis",
                                                    size.x, size.y, size.z));
            return false;
        }
        Vec3 extents;
        for (int i = 0; i < 3; ++i) {
            const int axis = reader.mapping.axis[i];
            component(extents, i) = component(size, axis) * component(scale, axis) + 0.0;
        }
        result.shape.parameters = BoxParameters{extents};
    } else if (type == "sphere") {
        const double radius = number_or(members, "radius", 0.5);
        if (!sizes_taken(reader, collider_node, type, {{"radius", radius, false}})) return false;
        if (extras_text(body_node, "shape") == "capsule") {
            const Axis axis = shape_axis(reader, body_node);
            Transform back;
            invert(axis_turn(reader.mapping.axis[static_cast<int>(axis)]), back);
            placement = compose(placement, back);
            result.shape.parameters = CapsuleParameters{{axis, radius * scale.x + 0.0, 0.0}};
        } else if (agrees(scale.y, scale.x) && agrees(scale.z, scale.x)) {
            result.shape.parameters = SphereParameters{radius * scale.x + 0.0};
        } else {
            result.supported = false;
            return unsupported(reader, collider_node, LEFT_OUT_UNEVEN_SCALE,
                               format_text("a sphere scaled unevenly (%g, %g, %g)", scale.x, scale.y, scale.z));
        }
    } else if (type == "capsule" || type == "cylinder") {
        const double top = number_or(members, "radiusTop", 0.25), bottom = number_or(members, "radiusBottom", 0.25);
        const double height = number_or(members, "height", 0.5);
        if (type == "cylinder" && (top == 0.0) != (bottom == 0.0) && scale.x == scale.z &&
            (top >= 0.0 && bottom >= 0.0)) {
            if (!cone_shape(reader, collider_node, body_node, top, bottom, height, scale, placement, result)) return false;
            result.shape.transform = placement;
            return true;
        }
        if (top != bottom || scale.x != scale.z) {
            result.supported = false;
            return unsupported(reader, collider_node, LEFT_OUT_TAPERED,
                               format_text("a %.*s with radii %g and %g", static_cast<int>(type.size()), type.data(),
                                           bottom * scale.x, top * scale.z));
        }
        // Radii that differ are a cone or a tapered shape, left out above.
        if (!sizes_taken(reader, collider_node, type, {{"radius", bottom, false}, {"height", height, true}}))
            return false;
        const Axis axis = shape_axis(reader, body_node);
        Transform back;
        invert(axis_turn(reader.mapping.axis[static_cast<int>(axis)]), back);
        placement = compose(placement, back);
        // Adding 0 turns a size of -0 into 0, which is what the writer writes back.
        const AxialParameters axial{axis, top * scale.x + 0.0, height * scale.y + 0.0};
        if (type == "capsule") {
            result.shape.parameters = CapsuleParameters{axial};
        } else {
            result.shape.parameters = CylinderParameters{axial};
        }
    } else if (type == "plane") {
        if (reader.nodes[collider_node].moving) {
            result.supported = false;
            return unsupported(reader, collider_node, LEFT_OUT_MOVING_PLANES, "a plane on a moving body");
        }
        plane_shape(reader, body_node, placement, result);
    } else {
        result.supported = false;
        return unsupported(reader, collider_node, LEFT_OUT_UNKNOWN_SHAPES,
                           format_text("a shape of type '%.*s'", static_cast<int>(type.size()), type.data()));
    }
    result.shape.transform = placement;
    return true;
}

// The size of the bounding box, whose position is lost; no vertices give the default Vec3.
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

bool refuse_mesh(Reader& reader, std::uint64_t collider_node, std::int64_t mesh, const std::string& what) {
    reader.error = node_message(reader.nodes[collider_node].name, collider_node,
                                format_text("its collider's mesh #%lld %s", static_cast<long long>(mesh), what.c_str()));
    return false;
}

// A mesh's form and the scaling of the mesh beneath it, as the extras say.
void read_mesh_form(const GltfNode& extras_node, MeshParameters& mesh) {
    if (!extras_node.has_morvex) return;
    if (value_or<bool>(extras_node.morvex["scaled_bvh"], false)) mesh.form = MeshForm::scaled_bvh;
    if (value_or<bool>(extras_node.morvex["gimpact"], false)) mesh.form = MeshForm::gimpact;
    read_triple(extras_node.morvex["mesh_scaling"], mesh.mesh_scaling);
}

// The extras' scaling of a hull or mesh (and of the mesh beneath a scaled BVH
// mesh) where the node's scale is the one they give its geometry: taken off
// the placement and kept apart, as Bullet holds it. Whether a scale was taken off.
bool kept_scaling(const Reader& reader, const GltfNode& extras_node, bool convex, Transform& placement, Shape& shape) {
    Shape written;
    if (convex) {
        written.parameters = HullParameters{};
    } else {
        MeshParameters mesh;
        read_mesh_form(extras_node, mesh);
        written.parameters = std::move(mesh);
    }
    written.has_scaling = extras_node.has_morvex && read_triple(extras_node.morvex["scaling"], written.scaling);
    const auto keep = [&written, convex, &shape]() {
        shape.has_scaling = written.has_scaling;
        shape.scaling = written.scaling;
        if (!convex)
            std::get<MeshParameters>(shape.parameters).mesh_scaling = std::get<MeshParameters>(written.parameters).mesh_scaling;
    };
    Vec3 expected;
    if (!geometry_scale(written, expected)) {
        keep();
        return false;
    }
    Transform scale;
    for (int i = 0; i < 3; ++i) component(scale.basis[i], i) = component(expected, i);
    Transform unscale;
    if (!invert(to_gltf(reader.mapping, scale), unscale)) return false;
    const Transform unscaled = compose(placement, unscale);
    Vec3 lengths;
    for (int i = 0; i < 3; ++i) component(lengths, i) = length_of(unscaled.basis[i]);
    if (!agrees(lengths, Vec3{1.0, 1.0, 1.0})) return false;
    placement = unscaled;
    keep();
    return true;
}

bool mesh_shape(Reader& reader, std::uint64_t collider_node, const GltfNode& body_node, std::int64_t mesh,
                bool convex, Transform placement, ColliderShape& result) {
    const MeshGeometry* geometry = mesh_geometry(reader, mesh);
    if (!geometry) return false;
    if (geometry->vertices.empty()) return refuse_mesh(reader, collider_node, mesh, "holds no points");
    std::vector<Vec3> vertices = geometry->vertices;
    std::vector<std::uint32_t> indices = geometry->indices;
    const std::string written_as = extras_text(body_node, "shape");
    // A flat box's or cylinder's scaling is in its sizes already.
    const bool flat = !convex && (written_as == "box" || written_as == "cylinder");
    if (!convex) result.shape.parameters = MeshParameters{};
    // A scaling this writer kept apart is the node's scale, which stays out of the vertices.
    bool scaled = !flat && kept_scaling(reader, body_node, convex, placement, result.shape);
    // Node scale goes into the vertices, but for the scaled shape basis this writer keeps in extras.
    if (!scaled && (!body_node.has_morvex || body_node.morvex["shape_basis"].error() != simdjson::SUCCESS)) {
        const Vec3 scale = take_scale(placement);
        scaled = scale.x != 1.0 || scale.y != 1.0 || scale.z != 1.0;
        if (scaled) {
            for (Vec3& v : vertices) v = {v.x * scale.x, v.y * scale.y, v.z * scale.z};
        }
    }
    if (!convex && written_as == "box") {
        const Vec3 size = extents_of(vertices);
        Vec3 extents;
        for (int i = 0; i < 3; ++i) component(extents, i) = component(size, reader.mapping.axis[i]);
        Vec3 written;
        if (read_triple(body_node.morvex["extents"], written) && written.x >= 0.0 && written.y >= 0.0 &&
            written.z >= 0.0 && agrees(extents, narrowed(written)))
            extents = written;
        if (!flat_on_one_axis_at_most(extents))
            return refuse_mesh(reader, collider_node, mesh,
                               format_text("holds a box of extents %g, %g, %g, flat on more than one axis", extents.x,
                                           extents.y, extents.z));
        result.shape.parameters = BoxParameters{extents};
        result.shape.transform = from_gltf(reader.mapping, placement);
        return true;
    }
    if (!convex && written_as == "cylinder") {
        double radius = 0.0;
        for (const Vec3& v : vertices) radius = std::fmax(radius, std::sqrt(v.x * v.x + v.z * v.z));
        const double written = number_or(body_node.morvex, "radius", -1.0);
        if (written > 0.0 && agrees(radius, static_cast<float>(written))) radius = written;
        if (radius == 0.0) return refuse_mesh(reader, collider_node, mesh, "holds a flat cylinder of radius 0");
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
        // Bodies that share the mesh unscaled share its hull's volume.
        if (!scaled) result.hull_mesh = mesh;
        return true;
    }
    if (reader.nodes[collider_node].moving && written_as != "mesh") {
        result.supported = false;
        return unsupported(reader, collider_node, LEFT_OUT_MOVING_MESHES, "a mesh on a moving body");
    }
    if (indices.empty()) return refuse_mesh(reader, collider_node, mesh, "holds no triangles");
    if (reader.mapping.mirrored) {
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
    }
    MeshParameters& read = std::get<MeshParameters>(result.shape.parameters);
    read.indices = std::move(indices);
    read.vertices = std::move(vertices);
    MeshParameters written;
    read_mesh_form(body_node, written);
    read.form = written.form;
    return true;
}

bool is_trigger(const GltfNode& node) { return node.physics["trigger"].error() == simdjson::SUCCESS; }

// A node's collider, or its trigger: a collider that meets nothing.
element collider_of(const GltfNode& node) {
    element collider;
    if (node.physics["collider"].get(collider) != simdjson::SUCCESS) collider = node.physics["trigger"].value_unsafe();
    return collider;
}

// The shape's margin as the extras hold it, of the kinds that carry one.
void read_margin(const GltfNode& extras_node, Shape& shape) {
    if (!extras_node.has_morvex || !carries_margin(shape_type(shape))) return;
    shape.has_margin = extras_node.morvex["margin"].get(shape.margin) == simdjson::SUCCESS;
}

// The scaling of a shape glTF holds at its scaled size, as the extras hold it.
// A box's, cylinder's and capsule's sizes are scaled in the document too; a
// sphere's and a cone's are not, and come back from the extras where those
// give glTF's sizes.
void read_sized_scaling(const GltfNode& extras_node, Shape& shape) {
    const ShapeType kind = shape_type(shape);
    Shape written = shape;
    if (!extras_node.has_morvex || !read_triple(extras_node.morvex["scaling"], written.scaling)) return;
    written.has_scaling = true;
    const auto restore = [&shape, &written]() {
        shape.parameters = written.parameters;
        shape.has_scaling = true;
        shape.scaling = written.scaling;
    };
    const auto morvex = extras_node.morvex;
    if (kind == ShapeType::box || kind == ShapeType::cylinder || kind == ShapeType::capsule) {
        restore();
    } else if (kind == ShapeType::sphere) {
        const double read = std::get<SphereParameters>(shape.parameters).radius;
        if (morvex["radius"].get(std::get<SphereParameters>(written.parameters).radius) == simdjson::SUCCESS &&
            agrees(scaled_sphere_radius(written), read))
            restore();
    } else if (kind == ShapeType::cone) {
        const ConeParameters read = std::get<ConeParameters>(shape.parameters);
        ConeParameters& own = std::get<ConeParameters>(written.parameters);
        if (morvex["radius"].get(own.radius) == simdjson::SUCCESS && morvex["length"].get(own.length) == simdjson::SUCCESS) {
            const ConeParameters scaled = scaled_cone(written);
            if (agrees(scaled.radius, read.radius) && agrees(scaled.length, read.length)) restore();
        }
    }
}

// The shape of a collider node, placed in its body's frame, the body node's
// own scale given; the shape's extras are those of `extras_node`.
bool read_collider(Reader& reader, std::uint64_t collider_node, const GltfNode& body_node, const Vec3& body_scale,
                   ColliderShape& result) {
    const GltfNode& node = reader.nodes[collider_node];
    const element collider = collider_of(node);
    const Transform placement = scaled_by(body_scale, relative_to(reader.nodes, collider_node, node.body));
    std::uint64_t index = 0;
    bool placed = false;
    if (collider["geometry"]["shape"].get(index) == simdjson::SUCCESS) {
        if (!implicit_shape(reader, collider_node, body_node, index, placement, result)) return false;
        result.shape.transform = from_gltf(reader.mapping, result.shape.transform);
        placed = true;
    } else if (collider["geometry"]["node"].get(index) == simdjson::SUCCESS) {
        if (index >= reader.nodes.size() || reader.nodes[index].mesh == NO_NODE) {
            reader.error = node_message(node.name, collider_node, "its collider's node has no mesh");
            return false;
        }
        const bool convex = value_or<bool>(collider["geometry"]["convexHull"], false);
        if (!mesh_shape(reader, collider_node, body_node, reader.nodes[index].mesh, convex, placement, result)) return false;
        placed = true;
    } else if (collider["geometry"]["mesh"].get(index) == simdjson::SUCCESS) {
        // The extension's next revision names the mesh itself.
        const bool convex = value_or<bool>(collider["geometry"]["convexHull"], false);
        if (!mesh_shape(reader, collider_node, body_node, static_cast<std::int64_t>(std::min<std::uint64_t>(index, INT64_MAX)),
                        convex, placement, result))
            return false;
        placed = true;
    }
    if (!placed) {
        reader.error = node_message(node.name, collider_node, "its collider has no geometry");
        return false;
    }
    result.shape.transform = with_narrowed_basis(result.shape.transform);
    restore_basis(body_node, "shape_basis", result.shape.transform);
    if (!result.shape.has_scaling) read_sized_scaling(body_node, result.shape);
    read_margin(body_node, result.shape);
    if (result.shape.has_margin || result.shape.has_scaling) reader.physics_02 = true;
    return true;
}

// Of tetrahedra from each face's first corner; 0 for points that are not all finite.
double hull_volume(const std::vector<Vec3>& points) {
    std::vector<std::vector<std::uint32_t>> faces;
    hull_faces(points, faces);
    double volume = 0.0;
    for (const std::vector<std::uint32_t>& face : faces) {
        const Vec3& a = points[face[0]];
        for (std::size_t corner = 1; corner + 1 < face.size(); ++corner) {
            const Vec3& b = points[face[corner]];
            const Vec3& c = points[face[corner + 1]];
            volume += (a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
        }
    }
    return std::fabs(volume);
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
        case ShapeType::hull:
            return hull_volume(std::get<HullParameters>(shape.parameters).points);
        case ShapeType::cone: {
            const AxialParameters& a = std::get<ConeParameters>(shape.parameters);
            return PI * a.radius * a.radius * a.length / 3.0;
        }
        case ShapeType::multi_sphere: {
            double volume = 0.0;
            for (double r : std::get<MultiSphereParameters>(shape.parameters).radii) volume += 4.0 / 3.0 * PI * r * r * r;
            return volume;
        }
        case ShapeType::compound: {
            // Of the children apart, overlaps counted twice.
            double volume = 0.0;
            for (const CompoundChild& child : shape.children) volume += shape_volume(child.shape);
            return volume;
        }
        default:
            return 0.0;
    }
}

// False, naming the node, where the body holds a number that is not finite as a float.
bool all_finite(Reader& reader, std::uint64_t index, const std::string& name, const Body& body) {
    NonFiniteNumbers found;
    if (find_non_finite(name, body, Precision::float32, 1, found)) return true;
    reader.error = node_message(reader.nodes[index].name, index,
                                format_text("not a finite number at %s", found.paths[0].c_str()));
    return false;
}

// A hull of a mesh has the volume of every hull of that mesh.
double volume_of(Reader& reader, const Shape& shape, std::int64_t hull_mesh) {
    if (hull_mesh == NO_NODE) return shape_volume(shape);
    const auto found = reader.hull_volumes.find(hull_mesh);
    if (found != reader.hull_volumes.end()) return found->second;
    return reader.hull_volumes.emplace(hull_mesh, shape_volume(shape)).first->second;
}

// Type and mass from the body node's motion, the extras restoring a static
// body's mass and what a motion cannot say: a dynamic body of mass 0 or less
// (kinematic in glTF, or of mass 0 in older files) and a kinematic one of a
// negative mass. A kinematic body without a mass has mass 0. False for a
// motion without mass on a shape without volume, which would be dynamic of
// mass 0.
bool read_motion(Reader& reader, std::uint64_t index, const std::string& name, std::int64_t hull_mesh, Body& body) {
    const GltfNode& body_node = reader.nodes[index];
    const std::string written_type = extras_text(body_node, "type");
    const double written_mass = body_node.has_morvex ? number_or(body_node.morvex, "mass", 0.0) : 0.0;
    if (!body_node.moving) {
        body.type = BodyType::static_;
        body.mass = written_type == "static" ? written_mass : 0.0;
        return true;
    }
    const element motion = body_node.physics["motion"];
    const bool kinematic = value_or<bool>(motion["isKinematic"], false);
    double mass = 0.0;
    const bool has_mass = motion["mass"].get(mass) == simdjson::SUCCESS;
    if ((written_type == "dynamic" && !(written_mass > 0.0) && ((kinematic && !has_mass) || (has_mass && mass == 0.0))) ||
        (written_type == "kinematic" && written_mass < 0.0 && kinematic && !has_mass)) {
        body.type = written_type == "dynamic" ? BodyType::dynamic : BodyType::kinematic;
        body.mass = written_mass;
        return true;
    }
    if (kinematic || (has_mass && mass == 0.0 && written_type != "dynamic")) {
        body.type = BodyType::kinematic;
        // A mass of -0 is 0: a kinematic motion keeps no mass of 0 to give its sign back.
        body.mass = has_mass && mass != 0.0 ? mass : 0.0;
        return true;
    }
    body.type = BodyType::dynamic;
    body.mass = mass;
    if (has_mass) return true;
    body.mass = static_cast<float>(volume_of(reader, body.shape, hull_mesh));
    if (!(body.mass > 0.0)) {
        reader.error = node_message(body_node.name, index, "its motion has no mass, and its shape no volume to give one");
        return false;
    }
    add_left_out(reader.report, MASS_FROM_VOLUME, name);
    return true;
}

void read_material(Reader& reader, const GltfNode& collider_node, Body& body) {
    std::uint64_t index = 0;
    element material;
    // The defaults come first, so a collider without a material, or with an index beyond the list,
    // keeps them.
    body.friction = DEFAULT_FRICTION;
    body.restitution = 0.0;
    if (collider_node.physics["collider"]["physicsMaterial"].get(index) != simdjson::SUCCESS ||
        !item_at(reader.materials, index, material))
        return;
    body.friction = number_or(material, "dynamicFriction", DEFAULT_FRICTION);
    body.restitution = number_or(material, "restitution", 0.0);
}

// A basis whose determinant is 0 in Bullet's precision, as when a scale is
// tiny: a joint's frame has no place in such a body.
bool is_singular(const Transform& transform) {
    const Vec3* b = transform.basis;
    const btMatrix3x3 basis(b[0].x, b[1].x, b[2].x, b[0].y, b[1].y, b[2].y, b[0].z, b[1].z, b[2].z);
    return basis.determinant() == 0.0;
}

// Names of the nodes given, all different and none empty: a node's own name
// where no other of them has it, else "node-N" of its index ("node-N-2",
// "node-N-3"... where a node's own name is that already).
std::map<std::uint64_t, std::string> unique_names(const std::vector<GltfNode>& nodes,
                                                   const std::vector<std::uint64_t>& named) {
    std::map<std::string, int> uses;
    for (std::uint64_t i : named) {
        if (nodes[i].named && !nodes[i].name.empty()) ++uses[nodes[i].name];
    }
    std::map<std::uint64_t, std::string> names;
    std::set<std::string> taken;
    for (std::uint64_t i : named) {
        const GltfNode& node = nodes[i];
        if (node.named && !node.name.empty() && uses.at(node.name) == 1) taken.insert(names[i] = node.name);
    }
    for (std::uint64_t i : named) {
        if (names.count(i)) continue;
        const std::string base = "node-" + std::to_string(i);
        std::string name = base;
        for (int n = 2; taken.count(name); ++n) name = base + "-" + std::to_string(n);
        taken.insert(names[i] = name);
    }
    return names;
}

bool agrees(const Transform& a, const Transform& b) {
    return agrees(a.translation, b.translation) && agrees(a.basis[0], b.basis[0]) && agrees(a.basis[1], b.basis[1]) &&
           agrees(a.basis[2], b.basis[2]);
}

// A transform of the extras: {"translation": [...], "basis": [[...], [...], [...]]}.
bool read_extras_transform(simdjson::simdjson_result<element> value, Transform& transform) {
    return read_triple(value["translation"], transform.translation) && read_basis(value["basis"], transform.basis);
}

// The transform and spheres of a multi-sphere's skeleton.
bool read_sphere_skeleton(simdjson::simdjson_result<element> skeleton, Shape& shape) {
    simdjson::dom::array spheres;
    if (skeleton["spheres"].get(spheres) != simdjson::SUCCESS) return false;
    shape.transform = Transform{};
    if (skeleton["transform"].error() == simdjson::SUCCESS && !read_extras_transform(skeleton["transform"], shape.transform))
        return false;
    MultiSphereParameters kept;
    for (element sphere : spheres) {
        simdjson::dom::array numbers;
        double values[4];
        std::size_t i = 0;
        if (sphere.get(numbers) != simdjson::SUCCESS || numbers.size() != 4) return false;
        for (element number : numbers)
            if (number.get(values[i++]) != simdjson::SUCCESS) return false;
        kept.centers.push_back({values[0], values[1], values[2]});
        kept.radii.push_back(values[3]);
    }
    shape.parameters = std::move(kept);
    return true;
}

// Whether the sphere colliders from `first` on still sit at the multi-sphere's
// centres, scaled as the writer placed them, in the frame `placed` of the body.
bool spheres_sit(const Shape& shape, const Vec3& scaling, const Transform& placed, const std::vector<Shape>& leaves,
                 std::size_t first) {
    const std::vector<Vec3>& centers = std::get<MultiSphereParameters>(shape.parameters).centers;
    if (leaves.size() - first < centers.size()) return false;
    for (std::size_t i = 0; i < centers.size(); ++i) {
        const Shape& leaf = leaves[first + i];
        const Vec3& c = centers[i];
        Transform at;
        at.translation = {c.x * scaling.x, c.y * scaling.y, c.z * scaling.z};
        if (shape_type(leaf) != ShapeType::sphere ||
            !agrees(compose(placed, compose(shape.transform, at)).translation, leaf.transform.translation))
            return false;
    }
    return true;
}

// A multi-sphere child of a compound's skeleton, which holds its margin and
// scaling too, where its spheres' colliders still sit where it puts them.
bool rebuild_multi_sphere(element skeleton, const Transform& placed, const std::vector<Shape>& leaves,
                          std::size_t& next, Shape& shape) {
    if (!read_sphere_skeleton(element(skeleton), shape)) return false;
    shape.has_scaling = read_triple(skeleton["scaling"], shape.scaling);
    shape.has_margin = skeleton["margin"].get(shape.margin) == simdjson::SUCCESS;
    if (!spheres_sit(shape, shape.scaling, placed, leaves, next)) return false;
    next += std::get<MultiSphereParameters>(shape.parameters).centers.size();
    return true;
}

// The compound of the skeleton the writer kept, its leaves' shapes those the
// colliders give, where every leaf still sits where the skeleton puts it. A
// first pass only looks (`take` false); the second moves the leaves in.
bool rebuild_compound(element skeleton, const Transform& placed, std::vector<Shape>& leaves, std::size_t& next,
                      int depth, bool take, Shape& compound) {
    simdjson::dom::array children;
    if (depth > MAX_COMPOUND_DEPTH || skeleton["children"].get(children) != simdjson::SUCCESS) return false;
    compound.parameters = CompoundParameters{};
    compound.transform = Transform{};
    if (skeleton["transform"].error() == simdjson::SUCCESS && !read_extras_transform(skeleton["transform"], compound.transform))
        return false;
    compound.has_margin = skeleton["margin"].get(compound.margin) == simdjson::SUCCESS;
    const Transform here = compose(placed, compound.transform);
    for (element item : children) {
        CompoundChild child;
        if (!read_extras_transform(item["transform"], child.transform)) return false;
        const Transform at = compose(here, child.transform);
        element shape;
        const bool has_shape = item["shape"].get(shape) == simdjson::SUCCESS;
        if (has_shape && shape["children"].error() == simdjson::SUCCESS) {
            if (!rebuild_compound(shape, at, leaves, next, depth + 1, take, child.shape)) return false;
        } else if (has_shape && shape["spheres"].error() == simdjson::SUCCESS) {
            if (!rebuild_multi_sphere(shape, at, leaves, next, child.shape)) return false;
        } else {
            Transform own;
            if (has_shape && !read_extras_transform(shape["transform"], own)) return false;
            if (next == leaves.size() || !agrees(leaves[next].transform, compose(at, own))) return false;
            if (take) {
                child.shape = std::move(leaves[next]);
                child.shape.transform = own;
            }
            ++next;
        }
        if (take) compound.children.push_back(std::move(child));
    }
    return true;
}

// The spheres the writer kept, where each sphere collider still sits at its
// centre, scaled as the writer placed it.
bool kept_spheres(const GltfNode& body_node, const std::vector<Shape>& leaves, const Vec3& scaling, Shape& shape) {
    Shape kept;
    if (!read_sphere_skeleton(body_node.morvex["multi_sphere"], kept) ||
        std::get<MultiSphereParameters>(kept.parameters).centers.size() != leaves.size() ||
        !spheres_sit(kept, scaling, Transform{}, leaves, 0))
        return false;
    shape.parameters = std::move(kept.parameters);
    shape.transform = kept.transform;
    return true;
}

bool all_spheres(const std::vector<Shape>& shapes) {
    return std::all_of(shapes.begin(), shapes.end(),
                       [](const Shape& shape) { return shape_type(shape) == ShapeType::sphere; });
}

// Several colliders, or a compound or multi-sphere this writer wrote: the
// writer's shape where its extras still agree with the colliders, else a
// multi-sphere of the spheres it said, else a compound of one child per collider.
bool read_compound_shape(Reader& reader, std::uint64_t body_index, const std::vector<std::uint64_t>& colliders,
                         const Vec3& body_scale, ColliderShape& result) {
    const GltfNode& body_node = reader.nodes[body_index];
    std::vector<Shape> leaves;
    for (std::uint64_t node : colliders) {
        ColliderShape leaf;
        if (!read_collider(reader, node, reader.nodes[node], body_scale, leaf)) return false;
        if (!leaf.supported) {
            result.supported = false;
            return true;
        }
        leaves.push_back(std::move(leaf.shape));
    }
    reader.physics_02 = true;
    const std::string written = extras_text(body_node, "shape");
    Shape& shape = result.shape;
    if (written == "multi_sphere" && all_spheres(leaves)) {
        shape.has_scaling = read_triple(body_node.morvex["scaling"], shape.scaling);
        if (!kept_spheres(body_node, leaves, shape.scaling, shape)) {
            MultiSphereParameters spheres;
            for (const Shape& leaf : leaves) {
                spheres.centers.push_back(leaf.transform.translation);
                spheres.radii.push_back(std::get<SphereParameters>(leaf.parameters).radius);
            }
            shape = Shape{};
            shape.parameters = std::move(spheres);
        }
        read_margin(body_node, shape);
        return true;
    }
    element skeleton;
    std::size_t seen = 0, taken = 0;
    Shape unused;
    if (written == "compound" && body_node.morvex["compound"].get(skeleton) == simdjson::SUCCESS &&
        rebuild_compound(skeleton, Transform{}, leaves, seen, 1, false, unused) && seen == leaves.size()) {
        rebuild_compound(skeleton, Transform{}, leaves, taken, 1, true, shape);
        return true;
    }
    shape = Shape{};
    shape.parameters = CompoundParameters{};
    for (Shape& leaf : leaves) {
        CompoundChild child;
        child.transform = leaf.transform;
        leaf.transform = Transform{};
        child.shape = std::move(leaf);
        shape.children.push_back(std::move(child));
    }
    return true;
}

bool read_body_shape(Reader& reader, std::uint64_t body_index, const std::vector<std::uint64_t>& colliders,
                     const Vec3& body_scale, ColliderShape& result) {
    const std::string written = extras_text(reader.nodes[body_index], "shape");
    if (colliders.size() == 1 && written != "compound" && written != "multi_sphere")
        return read_collider(reader, colliders[0], reader.nodes[body_index], body_scale, result);
    return read_compound_shape(reader, body_index, colliders, body_scale, result);
}

Vec3 positive_zeros(const Vec3& v) { return {v.x + 0.0, v.y + 0.0, v.z + 0.0}; }

// The collider's filter of "bit-N" systems as Bullet's group and mask.
bool read_filter(Reader& reader, std::uint64_t collider_node, Body& body) {
    std::uint64_t index = 0;
    if (collider_of(reader.nodes[collider_node])["collisionFilter"].get(index) != simdjson::SUCCESS) return true;
    element filter;
    std::int32_t group = 0, mask = 0;
    if (!item_at(reader.filters, index, filter) || !bits_of_filter(filter, group, mask))
        return unsupported(reader, collider_node, LEFT_OUT_FILTERS, "a collision filter of systems other than bit-N");
    body.collision.has_collision_filter = true;
    body.collision.collision_filter_group = group;
    body.collision.collision_filter_mask = mask;
    return true;
}

// A motion's inertiaDiagonal in the body's own axes (no inertiaOrientation, or
// the identity) is Bullet's local inertia: the body's own where it is not its
// shape's, and where the extras' exact one does not give it.
void read_inertia(const Reader& reader, const GltfNode& body_node, Body& body) {
    if (!body_node.moving || body.type != BodyType::dynamic) return;
    const auto motion = body_node.physics["motion"];
    Vec3 diagonal, inertia, own;
    simdjson::dom::array orientation;
    if (!read_triple(motion["inertiaDiagonal"], diagonal)) return;
    if (motion["inertiaOrientation"].get(orientation) == simdjson::SUCCESS) {
        const double identity[4] = {0.0, 0.0, 0.0, 1.0};
        std::size_t i = 0;
        for (element value : orientation) {
            double number = 0.0;
            if (i >= 4 || value.get(number) != simdjson::SUCCESS || !agrees(std::fabs(number), identity[i++])) return;
        }
    }
    for (int i = 0; i < 3; ++i) component(inertia, i) = component(diagonal, reader.mapping.axis[i]);
    if (body.motion.has_local_inertia && agrees(inertia, body.motion.local_inertia)) return;
    body.motion.has_local_inertia = !(shape_inertia(body, own) && agrees(inertia, own));
    body.motion.local_inertia = body.motion.has_local_inertia ? inertia : Vec3{};
}

// What glTF says of the body beyond its shape, type and material: its
// velocities, whether it is a trigger, its filter; then what the extras keep.
bool read_body_fields(Reader& reader, std::uint64_t index, std::uint64_t collider_node, Body& body) {
    const GltfNode& body_node = reader.nodes[index];
    Vec3 velocity;
    if (body_node.moving && read_triple(body_node.physics["motion"]["linearVelocity"], velocity))
        body.motion.linear_velocity = positive_zeros(from_gltf(reader.mapping, velocity));
    if (body_node.moving && read_triple(body_node.physics["motion"]["angularVelocity"], velocity)) {
        const Vec3 turning = from_gltf(reader.mapping, velocity);
        body.motion.angular_velocity =
            positive_zeros(reader.mapping.mirrored ? Vec3{-turning.x, -turning.y, -turning.z} : turning);
    }
    const bool trigger = is_trigger(reader.nodes[collider_node]);
    if (trigger) {
        body.collision.has_collision_flags = true;
        body.collision.collision_flags = type_collision_flags(body.type) | NO_CONTACT_RESPONSE_FLAG;
    }
    if (!read_filter(reader, collider_node, body)) return false;
    if (body_node.has_morvex) {
        read_record_extras(body_node.morvex, body);
        if (trigger) {
            body.friction = number_or(body_node.morvex, "friction", body.friction);
            body.restitution = number_or(body_node.morvex, "restitution", body.restitution);
        }
    }
    read_inertia(reader, body_node, body);
    if (has_record_fields(body)) reader.physics_02 = true;
    return true;
}

// The nodes' colliders by body, but those a scale of zero on all axes
// disables; false for one under a scale of zero on some axes only.
bool collect_colliders(Reader& reader, std::map<std::int64_t, std::vector<std::uint64_t>>& colliders,
                       std::set<std::int64_t>& disabled) {
    for (std::uint64_t i = 0; i < reader.nodes.size(); ++i) {
        GltfNode& node = reader.nodes[i];
        if (!node.in_scene || !node.has_physics) continue;
        if (node.physics["collider"].error() != simdjson::SUCCESS && !is_trigger(node)) continue;
        const ZeroScale zero = zero_scale(reader.nodes, i);
        if (zero == ZeroScale::some_axes) {
            reader.error = node_message(node.name, i, "its collider is under a scale of zero on some axes but not all");
            return false;
        }
        if (zero == ZeroScale::all_axes) {
            disabled.insert(node.body);
            continue;
        }
        colliders[node.body].push_back(i);
    }
    return true;
}

bool read_bodies(Reader& reader, Scene& scene) {
    std::map<std::int64_t, std::vector<std::uint64_t>> colliders;
    std::set<std::int64_t> disabled;
    if (!collect_colliders(reader, colliders, disabled)) return false;
    std::vector<std::uint64_t> body_nodes;
    for (std::uint64_t i = 0; i < reader.nodes.size(); ++i) {
        const GltfNode& node = reader.nodes[i];
        if (node.in_scene && node.body == static_cast<std::int64_t>(i)) body_nodes.push_back(i);
    }
    const std::map<std::uint64_t, std::string> names = unique_names(reader.nodes, body_nodes);
    for (std::uint64_t i : body_nodes) {
        const GltfNode& node = reader.nodes[i];
        const std::vector<std::uint64_t>& own = colliders[node.body];
        if (own.empty() && disabled.count(node.body)) {
            add_left_out(reader.report, LEFT_OUT_DISABLED, names.at(i));
            continue;
        }
        if (own.empty()) {
            if (!unsupported(reader, i, LEFT_OUT_NO_COLLIDER, "a body without a collider")) return false;
            continue;
        }
        // The body node's scale goes into its shape, but for the scaled basis this writer keeps in extras.
        Transform world = node.world;
        Transform placed = with_narrowed_basis(from_gltf(reader.mapping, world));
        Vec3 body_scale = {1.0, 1.0, 1.0};
        if (!restore_basis(node, "basis", placed)) {
            body_scale = take_scale(world);
            placed = with_narrowed_basis(from_gltf(reader.mapping, world));
        }
        ColliderShape collider;
        if (!read_body_shape(reader, i, own, body_scale, collider)) return false;
        if (!collider.supported) continue;
        const std::string& name = names.at(i);
        Body body;
        body.shape = std::move(collider.shape);
        body.transform = placed;
        // The shape is judged before its volume may give the mass, and the whole body after.
        if (!all_finite(reader, i, name, body)) return false;
        if (!read_motion(reader, i, name, collider.hull_mesh, body)) return false;
        read_material(reader, reader.nodes[own[0]], body);
        if (!read_body_fields(reader, i, own[0], body)) return false;
        if (!all_finite(reader, i, name, body)) return false;
        if (!within_document_limit(reader, document_bytes(name, body))) return false;
        reader.body_names.emplace(static_cast<std::int64_t>(i), name);
        if (is_singular(body.transform)) reader.flat_bodies.insert(static_cast<std::int64_t>(i));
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
        const double sign = limit_sign(reader.mapping, i, is_angular);
        const double unit = is_angular ? DEGREES : 1.0;
        Limits& limits = is_angular ? constraint.angular_limits : constraint.linear_limits;
        // Adding 0 turns a reversed bound of 0 into 0, not -0.
        component(limits.lower, i) = static_cast<float>(std::fmin(sign * low, sign * high) * unit + 0.0);
        component(limits.upper, i) = static_cast<float>(std::fmax(sign * low, sign * high) * unit + 0.0);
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
        // A lower bound above the upper one means a free axis. Any two such pairs mean the same,
        // so the written pair is taken even if its numbers differ; the negated test also counts a
        // written NaN as free.
        const bool both_free = read_lower > read_upper && !(written_lower <= written_upper);
        if (both_free || (agrees(read_lower, static_cast<float>(written_lower)) &&
                          agrees(read_upper, static_cast<float>(written_upper)))) {
            component(limits.lower, i) = written_lower;
            component(limits.upper, i) = written_upper;
        }
    }
}

// A joint's frame has no place in a body whose basis Bullet cannot invert.
bool frames_fit(Reader& reader, std::uint64_t index, std::initializer_list<std::int64_t> bodies) {
    for (const std::int64_t body : bodies) {
        if (reader.flat_bodies.count(body)) {
            reader.error = node_message(reader.nodes[index].name, index,
                                        format_text("its body '%s' is scaled too small for a joint frame in it",
                                                    reader.body_names.at(body).c_str()));
            return false;
        }
    }
    return true;
}

// The connected node and the joint description of a joint node.
bool joint_parts(Reader& reader, std::uint64_t index, std::uint64_t& connected, element& description) {
    const GltfNode& node = reader.nodes[index];
    const element joint = node.physics["joint"];
    std::uint64_t description_index = 0;
    if (joint["connectedNode"].get(connected) != simdjson::SUCCESS || connected >= reader.nodes.size() ||
        joint["joint"].get(description_index) != simdjson::SUCCESS ||
        !item_at(reader.joints, description_index, description)) {
        reader.error = node_message(node.name, index, "its joint names no connected node or joint description");
        return false;
    }
    return true;
}

// A physics-01 joint: a 6-dof constraint of per-axis limits and a world-space frame. It joins
// two bodies and has no drives: any other joint makes the file physics-02.
bool read_plain_joint(Reader& reader, std::uint64_t index, const std::string& name, Scene& scene) {
    const GltfNode& node = reader.nodes[index];
    std::uint64_t connected = 0;
    element limits_description;
    if (!joint_parts(reader, index, connected, limits_description)) return false;
    const std::int64_t body_b = reader.nodes[connected].body;
    if (!reader.body_names.count(node.body) || !reader.body_names.count(body_b)) {
        add_left_out(reader.report, LEFT_OUT_JOINED_BODIES, node.name);
        return true;
    }
    if (!frames_fit(reader, index, {node.body, body_b})) return false;
    Constraint constraint;
    constraint.body_a_name = reader.body_names.at(node.body);
    constraint.body_b_name = reader.body_names.at(body_b);
    // A scale above the joint's node is no part of its frame.
    Transform world = node.world;
    constraint.transform = narrowed(from_gltf(reader.mapping, world));
    Vec3 translation;
    if (!restore_basis(node, "basis", constraint.transform)) {
        take_scale(world);
        constraint.transform = narrowed(from_gltf(reader.mapping, world));
    }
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
    NonFiniteNumbers found;
    if (!find_non_finite(name, constraint, Precision::float32, 1, found)) {
        reader.error = node_message(node.name, index, format_text("not a finite number at %s", found.paths[0].c_str()));
        return false;
    }
    if (!within_document_limit(reader, document_bytes(name, constraint))) return false;
    insert_constraint(scene, name, std::move(constraint));
    return true;
}


// An attachment node's frame in the world. A scale above the joint's node is no part of its frame.
Transform attachment_world(const Reader& reader, std::uint64_t index) {
    Transform world = reader.nodes[index].world;
    take_scale(world);
    return narrowed(from_gltf(reader.mapping, world));
}

// An attachment node's frame in its body's space, or in the world's where it has no body.
Transform attachment_frame(const Reader& reader, const Scene& scene, std::uint64_t index) {
    const GltfNode& node = reader.nodes[index];
    const Transform placed = attachment_world(reader, index);
    if (node.body == NO_NODE) return placed;
    Transform inverse;
    invert(scene.bodies.at(reader.body_names.at(node.body)).transform, inverse);
    return narrowed(compose(inverse, placed));
}

bool frames_agree(const Transform& read, const Transform& written) {
    for (int i = 0; i < 3; ++i)
        if (!agrees(read.basis[i], narrowed(written.basis[i]))) return false;
    return agrees(read.translation, narrowed(written.translation));
}

// This writer's constraint from the joint node's extras, where the glTF joint still makes it;
// what glTF holds exactly (whether the bodies collide) is glTF's.
bool restore_constraint(const Reader& reader, std::uint64_t index, const JointForm& form, Constraint& constraint) {
    const GltfNode& node = reader.nodes[index];
    Constraint written;
    double time_step = 0.0;
    element extras;
    if (!node.has_morvex || node.morvex["constraint"].get(extras) != simdjson::SUCCESS ||
        !read_constraint_extras(extras, written, time_step) ||
        !has_form(written, reader.mapping, time_step, form))
        return false;
    ConstraintRecord& record = constraint.record;
    const ConstraintRecord& kept = written.record;
    const Transform frame_a = record.frame_in_a, frame_b = record.frame_in_b;
    const bool disable_collisions = record.state.disable_collisions;
    record.state = kept.state;
    record.state.disable_collisions = disable_collisions;
    record.fields = kept.fields;
    constraint.linear_limits = written.linear_limits;
    constraint.angular_limits = written.angular_limits;
    // A world-space frame stays one while the joint's node agrees with it; else the nodes give both frames.
    if (!kept.has_frames) {
        if (frames_agree(attachment_world(reader, index), written.transform)) {
            record.has_frames = false;
            constraint.transform = written.transform;
        }
        return true;
    }
    if (frames_agree(frame_a, kept.frame_in_a)) record.frame_in_a = kept.frame_in_a;
    if (frames_agree(frame_b, kept.frame_in_b)) record.frame_in_b = kept.frame_in_b;
    return true;
}

// Bullet's importer rebuilds a constraint on the world only of some kinds,
// and on one side: B for point-to-point, hinge and cone twist, A for 6-dof and slider.
bool world_side_fits(const ConstraintRecord& record) {
    if (record.has_body_a && record.has_body_b) return true;
    switch (constraint_type(record)) {
        case ConstraintType::point2point:
        case ConstraintType::hinge:
        case ConstraintType::cone_twist:
            return record.has_body_a;
        case ConstraintType::six_dof:
        case ConstraintType::slider:
            return record.has_body_b;
        default:
            return false;
    }
}

// A physics-02 joint: the most specific kind its limits and drives make,
// either side possibly the world.
bool read_recorded_joint(Reader& reader, std::uint64_t index, const std::string& name, Scene& scene) {
    const GltfNode& node = reader.nodes[index];
    std::uint64_t connected = 0;
    element description;
    if (!joint_parts(reader, index, connected, description)) return false;
    const std::int64_t body_a = node.body;
    const std::int64_t body_b = reader.nodes[connected].in_scene ? reader.nodes[connected].body : NO_NODE;
    if (body_a == NO_NODE && body_b == NO_NODE)
        return unsupported(reader, index, LEFT_OUT_WORLD_JOINTS, "a joint attached to the world on both sides");
    if ((body_a != NO_NODE && !reader.body_names.count(body_a)) || (body_b != NO_NODE && !reader.body_names.count(body_b))) {
        add_left_out(reader.report, LEFT_OUT_JOINED_BODIES, node.name);
        return true;
    }
    if (!frames_fit(reader, index, {body_a, body_b})) return false;
    JointForm form;
    const FormFault fault = read_joint_form(description, form);
    if (fault == FormFault::bad_axis) {
        reader.error = node_message(node.name, index, "its joint limits or drives an axis other than 0, 1 or 2");
        return false;
    }
    if (fault == FormFault::open_or_soft)
        return unsupported(reader, index, LEFT_OUT_OPEN_LIMITS, "a limit open on one side or soft");
    Constraint constraint;
    ConstraintRecord& record = constraint.record;
    record.has_body_a = body_a != NO_NODE;
    record.has_body_b = body_b != NO_NODE;
    if (record.has_body_a) constraint.body_a_name = reader.body_names.at(body_a);
    if (record.has_body_b) constraint.body_b_name = reader.body_names.at(body_b);
    record.has_frames = true;
    record.frame_in_a = attachment_frame(reader, scene, index);
    record.frame_in_b = attachment_frame(reader, scene, connected);
    record.state.disable_collisions = !value_or<bool>(node.physics["joint"]["enableCollision"], false);
    if (!restore_constraint(reader, index, form, constraint)) {
        std::vector<const char*> changes;
        match_joint(form, reader.mapping, SolverSettings().time_step, constraint, changes);
        for (const char* change : changes) add_left_out(reader.report, change, name);
    }
    if (!world_side_fits(constraint.record))
        return unsupported(reader, index, LEFT_OUT_WORLD_JOINTS,
                           format_text("a %s joint with the world on its %s side", to_name(constraint_type(record)),
                                       record.has_body_a ? "connected" : "own"));
    // A point-to-point constraint holds only its pivots.
    if (constraint_type(record) == ConstraintType::point2point && record.has_frames) {
        record.frame_in_a = Transform{record.frame_in_a.translation};
        record.frame_in_b = Transform{record.frame_in_b.translation};
    }
    NonFiniteNumbers found;
    if (!find_non_finite(name, constraint, Precision::float32, 1, found)) {
        reader.error = node_message(node.name, index, format_text("not a finite number at %s", found.paths[0].c_str()));
        return false;
    }
    if (!within_document_limit(reader, document_bytes(name, constraint))) return false;
    insert_constraint(scene, name, std::move(constraint));
    return true;
}

bool read_joint(Reader& reader, std::uint64_t index, const std::string& name, Scene& scene) {
    return reader.physics_02 ? read_recorded_joint(reader, index, name, scene)
                             : read_plain_joint(reader, index, name, scene);
}

// A joint physics-01 has no form for: of another kind than 6-dof, with
// drives, cone or distance limits, or attached to the world.
bool needs_physics_02(const Reader& reader, const GltfNode& node) {
    if (node.has_morvex && node.morvex["constraint"].error() == simdjson::SUCCESS) return true;
    const element joint = node.physics["joint"];
    std::uint64_t connected = 0, description_index = 0;
    element description;
    if (joint["connectedNode"].get(connected) != simdjson::SUCCESS || connected >= reader.nodes.size() ||
        joint["joint"].get(description_index) != simdjson::SUCCESS ||
        !item_at(reader.joints, description_index, description))
        return false;
    if (node.body == NO_NODE || !reader.nodes[connected].in_scene || reader.nodes[connected].body == NO_NODE) return true;
    simdjson::dom::array items;
    if (description["drives"].get(items) == simdjson::SUCCESS && items.size() > 0) return true;
    if (description["limits"].get(items) != simdjson::SUCCESS) return false;
    for (element limit : items) {
        simdjson::dom::array axes;
        if ((limit["linearAxes"].get(axes) == simdjson::SUCCESS || limit["angularAxes"].get(axes) == simdjson::SUCCESS) &&
            axes.size() > 1)
            return true;
    }
    return false;
}

// Whether a joint of the file has no physics-01 form.
bool joints_need_physics_02(const Reader& reader) {
    return std::any_of(reader.nodes.begin(), reader.nodes.end(), [&](const GltfNode& node) {
        return node.in_scene && node.has_physics && node.physics["joint"].error() == simdjson::SUCCESS &&
               needs_physics_02(reader, node);
    });
}

bool read_joints(Reader& reader, Scene& scene) {
    std::vector<std::uint64_t> joints;
    for (std::uint64_t i = 0; i < reader.nodes.size(); ++i) {
        const GltfNode& node = reader.nodes[i];
        if (node.in_scene && node.has_physics && node.physics["joint"].error() == simdjson::SUCCESS) joints.push_back(i);
    }
    const std::map<std::uint64_t, std::string> names = unique_names(reader.nodes, joints);
    for (std::uint64_t i : joints) {
        if (!read_joint(reader, i, names.at(i), scene)) return false;
    }
    return true;
}

// The world record of a physics-02 scene: what the root's extras hold of it.
void read_world(element extras, WorldSettings& world) {
    const auto kept = extras["world"];
    world.has_gravity = read_triple(kept["gravity"], world.gravity);
    for (const SolverNumberKey& key : SOLVER_NUMBER_KEYS) {
        double value = 0.0;
        if (kept["solver"][key.key].get(value) == simdjson::SUCCESS) world.solver.*key.member = value;
    }
    for (const SolverIntegerKey& key : SOLVER_INTEGER_KEYS) {
        std::int64_t value = 0;
        if (kept["solver"][key.key].get(value) == simdjson::SUCCESS && value >= INT32_MIN && value <= INT32_MAX)
            world.solver.*key.member = static_cast<std::int32_t>(value);
    }
}

void read_coordinate_system(element asset, CoordinateSystem& system) {
    simdjson::dom::array names;
    if (asset["extras"]["morvex"]["coordinate_system"].get(names) != simdjson::SUCCESS || names.size() != 3) return;
    // Gathered apart and assigned only when all three names are known, so a missing or malformed
    // entry leaves the caller's coordinate system as it was.
    AxisDirection directions[3];
    std::size_t i = 0;
    for (element name : names) {
        std::string_view text;
        if (name.get(text) != simdjson::SUCCESS || !from_name(text, directions[i++])) return;
    }
    system = {directions[0], directions[1], directions[2]};
}

}  // namespace

std::size_t default_document_limit(std::size_t file_bytes) {
    const std::size_t most = std::numeric_limits<std::size_t>::max();
    if (file_bytes > (most - DOCUMENT_LIMIT_BASE) / DOCUMENT_LIMIT_FACTOR) return most;
    return DOCUMENT_LIMIT_FACTOR * file_bytes + DOCUMENT_LIMIT_BASE;
}

bool read_gltf(const unsigned char* data, std::size_t length, const std::vector<GivenBuffer>& given,
               const ReadingOptions& options, Scene& scene, ReadingReport& report, std::string& error) {
    std::size_t file_bytes = length;
    for (const GivenBuffer& buffer : given) file_bytes += buffer.length;
    return read_gltf(data, length, given, options, default_document_limit(file_bytes), scene, report, error);
}

bool read_gltf(const unsigned char* data, std::size_t length, const std::vector<GivenBuffer>& given,
               const ReadingOptions& options, std::size_t document_limit, Scene& scene, ReadingReport& report,
               std::string& error) {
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
    // Memory that ran out is no fault of the file.
    if (parsed == simdjson::MEMALLOC) throw std::bad_alloc();
    std::string_view version;
    if (parsed != simdjson::SUCCESS || asset["asset"]["version"].get(version) != simdjson::SUCCESS) {
        error = parsed != simdjson::SUCCESS ? format_text("Can't parse input as glTF: %s", simdjson::error_message(parsed))
                                            : std::string("Can't parse input as glTF: it has no asset version");
        return false;
    }
    GltfBuffers buffers;
    if (!load_buffers(asset, chunk, chunk_length, given, buffers, error)) return false;
    Reader reader{asset, buffers, options, report, error, {}, {}, {}, {}, items_of(asset["meshes"]),
                  items_of(asset["extensions"]["KHR_implicit_shapes"]["shapes"]),
                  items_of(asset["extensions"]["KHR_physics_rigid_bodies"]["physicsMaterials"]),
                  items_of(asset["extensions"]["KHR_physics_rigid_bodies"]["physicsJoints"]),
                  items_of(asset["extensions"]["KHR_physics_rigid_bodies"]["collisionFilters"]),
                  {}, {}, 0, document_limit};
    read_coordinate_system(asset, scene.coordinate_system);
    if (!make_frame_mapping(scene.coordinate_system, reader.mapping, error)) return false;
    if (!flatten_node_tree(asset, reader.nodes, error)) return false;
    // A file of no physics at all is a model, not a scene: most likely the wrong file. An empty
    // scene this writer wrote says so in its extras.
    const bool physics = std::any_of(reader.nodes.begin(), reader.nodes.end(), [](const GltfNode& node) { return node.has_physics; });
    const bool written_scene = asset["extras"]["morvex"].error() == simdjson::SUCCESS;
    if (!physics && !written_scene && !options.allow_empty) {
        error = NO_PHYSICS_MESSAGE;
        return false;
    }
    // Read in the file's order; left as physics-01 where nothing needs physics-02. The joints are
    // read as physics-02's constraint records where the file is one, or where one of them needs it.
    scene.schema = DocumentSchema::physics_02;
    if (!read_bodies(reader, scene)) return false;
    const element root_extras = asset["extras"]["morvex"].value_unsafe();
    const bool marked = written_scene && value_or<std::string_view>(root_extras["schema"], "") == "physics-02";
    if (marked) read_world(root_extras, scene.world);
    reader.physics_02 = reader.physics_02 || marked || joints_need_physics_02(reader);
    if (!read_joints(reader, scene)) return false;
    if (!reader.physics_02) {
        scene.schema = DocumentSchema::physics_01;
        scene.body_order.clear();
        scene.constraint_order.clear();
    }
    return true;
}

}  // namespace morvex

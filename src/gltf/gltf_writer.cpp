#include "gltf/gltf_writer.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "gltf/body_record_extras.h"
#include "gltf/collision_filters.h"
#include "gltf/constraint_extras.h"
#include "gltf/frame_mapping.h"
#include "gltf/gltf_messages.h"
#include "gltf/inertia_diagonal.h"
#include "gltf/joint_form.h"
#include "gltf/json_output.h"
#include "gltf/placed_mesh.h"
#include "gltf/scaled_geometry.h"
#include "gltf/shape_turns.h"
#include "gltf/shape_tessellation.h"
#include "gltf/transform_math.h"
#include "scene/body_state_rules.h"
#include "scene/enum_names.h"
#include "scene/format_text.h"
#include "scene/frame_placement.h"
#include "scene/non_finite_numbers.h"

namespace morvex {
namespace {

constexpr int TRIANGLES = 4;
constexpr int POINTS = 0;
// The side of the square that draws an infinite plane, in scene units.
constexpr double PLANE_DRAWN_SIZE = 20.0;
// The colours of preview, by body type: static, dynamic, kinematic.
constexpr const char* BODY_COLOURS[3] = {"[0.373,0.42,0.467,1]", "[0,0.447,0.698,1]", "[0.835,0.369,0,1]"};

struct Writer {
    const Scene& scene;
    FrameMapping mapping;
    std::vector<std::string> nodes;
    std::string meshes, accessors, views, shapes, materials, joints;
    int mesh_count = 0, view_count = 0, accessor_count = 0, shape_count = 0, material_count = 0, joint_count = 0;
    std::vector<unsigned char>& binary;
    std::map<std::tuple<int, double, double, double, int>, int> shared_meshes;
    std::map<std::pair<double, double>, int> shared_materials;
    std::map<std::string, int> shared_shapes;  // by their text
    std::string filters;
    int filter_count = 0;
    std::map<std::string, int> shared_filters;  // by their text
    std::vector<std::string>& warnings;
    // Index in nodes by body name, which is how a constraint finds the nodes to hang its frames
    // on.
    std::map<std::string, int> body_nodes;
    std::map<std::string, Transform> placed_bodies;  // as a reader gets them back, in glTF's frame
    // Once false it stays false. In each update the append call stands left of &&, so the text is
    // still appended after an earlier failure; swapping the operands would skip it.
    bool finite = true;
};

// Call it just before appending an item: an empty list gets no comma, so the first item stands
// bare.
void separate(std::string& list) {
    if (!list.empty()) list += ',';
}

// Pads the buffer to a multiple of 4 before the data, since the floats and 4-byte indices stored
// here must start on such an offset. A buffer of 10 bytes grows to 12, and 12 becomes the view's
// offset. The padding belongs to no view.
int add_view(Writer& writer, const void* data, std::size_t length, int target) {
    while (writer.binary.size() % 4) writer.binary.push_back(0);
    const std::size_t offset = writer.binary.size();
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    writer.binary.insert(writer.binary.end(), bytes, bytes + length);
    separate(writer.views);
    writer.views += "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) + ",\"byteLength\":" +
                    std::to_string(length) + ",\"target\":" + std::to_string(target) + "}";
    return writer.view_count++;
}

// `bounds` is ready JSON text that starts with its own comma, or is empty when the accessor needs
// no min and max.
int add_accessor(Writer& writer, int view, int component_type, std::size_t count, const char* type,
                 const std::string& bounds) {
    separate(writer.accessors);
    writer.accessors += "{\"bufferView\":" + std::to_string(view) + ",\"componentType\":" +
                        std::to_string(component_type) + ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type +
                        "\"" + bounds + "}";
    return writer.accessor_count++;
}

// The first vertex seeds both corners, so the list must hold at least one. The bounds are taken
// from the floats that go into the buffer, not from the doubles they came from, so that they fit
// the stored data.
std::string vertex_bounds(Writer& writer, const std::vector<float>& positions) {
    Vec3 low = {positions[0], positions[1], positions[2]}, high = low;
    for (std::size_t i = 0; i < positions.size(); i += 3) {
        for (int axis = 0; axis < 3; ++axis) {
            component(low, axis) = std::fmin(component(low, axis), positions[i + axis]);
            component(high, axis) = std::fmax(component(high, axis), positions[i + axis]);
        }
    }
    std::string bounds = ",\"min\":";
    writer.finite = append_triple(bounds, low) && writer.finite;
    bounds += ",\"max\":";
    writer.finite = append_triple(bounds, high) && writer.finite;
    return bounds;
}

// Only positions ask for bounds, which glTF requires of them; normals go without. Three floats
// make one element, so 12 values give a count of 4.
int add_vertices(Writer& writer, const std::vector<float>& values, bool with_bounds) {
    const int view = add_view(writer, values.data(), values.size() * sizeof(float), 34962);
    return add_accessor(writer, view, 5126, values.size() / 3, "VEC3", with_bounds ? vertex_bounds(writer, values) : "");
}

// A mesh of one primitive; points (no indices, no normals) for hull colliders.
int add_mesh(Writer& writer, const RenderMesh& mesh, int mode, int material) {
    const int positions = add_vertices(writer, mesh.positions, true);
    std::string primitive = "{\"attributes\":{\"POSITION\":" + std::to_string(positions);
    // Both branches close the attributes object opened above, the first one only after adding the
    // normals to it. A point cloud ignores `material`, as nothing draws it.
    if (mode == TRIANGLES) {
        primitive += ",\"NORMAL\":" + std::to_string(add_vertices(writer, mesh.normals, false)) + "}";
        const int view = add_view(writer, mesh.indices.data(), mesh.indices.size() * 4, 34963);
        primitive += ",\"indices\":" + std::to_string(add_accessor(writer, view, 5125, mesh.indices.size(), "SCALAR", ""));
        primitive += ",\"material\":" + std::to_string(material);
    } else {
        primitive += "},\"mode\":0";
    }
    separate(writer.meshes);
    writer.meshes += "{\"primitives\":[" + primitive + "}]}";
    return writer.mesh_count++;
}

// Builds the triangles only when no equal mesh exists yet. The kind keeps shapes with the same
// numbers apart: a capsule and a cylinder of radius 1 and length 2 both have the size (1, 2, 0)
// but different kinds. Hulls and triangle meshes do not pass through here and are written anew for
// each body.
int shared_mesh(Writer& writer, int key_kind, const Vec3& size, int material, RenderMesh (*make)(const Vec3&)) {
    const auto key = std::make_tuple(key_kind, size.x, size.y, size.z, material);
    const auto found = writer.shared_meshes.find(key);
    if (found != writer.shared_meshes.end()) return found->second;
    const int mesh = add_mesh(writer, make(size), TRIANGLES, material);
    writer.shared_meshes.emplace(key, mesh);
    return mesh;
}

// The placement glTF holds, and what a reader gets back from it.
std::string placement(Writer& writer, const Transform& transform, Transform& read_back) {
    std::string text;
    read_back = transform;
    // A pure rotation is written as translation and quaternion, leaving out whatever equals glTF's
    // default, so an identity gives empty text. The basis read back is rebuilt from the
    // quaternion, because that detour can change its last digits and the callers must compare with
    // what a reader will really compute.
    if (is_rotation(transform.basis)) {
        const Vec3& t = transform.translation;
        if (t.x != 0.0 || t.y != 0.0 || t.z != 0.0) {
            text += ",\"translation\":";
            writer.finite = append_triple(text, t) && writer.finite;
        }
        const Quaternion q = quaternion_of(transform.basis);
        basis_of(q, read_back.basis);
        // w needs no test: with x, y and z all zero the quaternion turns nothing, whatever the
        // sign of w.
        if (q.x != 0.0 || q.y != 0.0 || q.z != 0.0) {
            text += ",\"rotation\":[";
            for (double value : {q.x, q.y, q.z}) {
                writer.finite = append_number(text, value) && writer.finite;
                text += ',';
            }
            writer.finite = append_number(text, q.w) && writer.finite;
            text += ']';
        }
        return text;
    }
    // A basis that is no rotation, such as one with scale, needs the whole matrix, column by
    // column, each closed by its fourth number. A stretch by 2 along x placed at (5, 0, 0) gives
    // 2,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1. Here the read-back stays equal to the input.
    text += ",\"matrix\":[";
    for (int column = 0; column < 4; ++column) {
        const Vec3& v = column < 3 ? transform.basis[column] : transform.translation;
        for (double value : {v.x, v.y, v.z}) {
            writer.finite = append_number(text, value) && writer.finite;
            text += ',';
        }
        text += column < 3 ? "0," : "1]";
    }
    return text;
}

void append_basis(Writer& writer, std::string& text, const Vec3 (&basis)[3]) {
    text += '[';
    for (int i = 0; i < 3; ++i) {
        if (i) text += ',';
        writer.finite = append_triple(text, basis[i]) && writer.finite;
    }
    text += ']';
}

// A node: its name, placement and the rest of its members, already as text.
int add_node(Writer& writer, const std::string& name, const std::string& members) {
    // `members` is empty or starts with a comma. The text must end with the node's closing brace,
    // since later steps insert members just before its last character.
    std::string node = "{\"name\":";
    append_quoted(node, name);
    node += members + "}";
    writer.nodes.push_back(std::move(node));
    return static_cast<int>(writer.nodes.size()) - 1;
}

// The scene has one friction per body, so it serves as both the static and the dynamic one. Bodies
// with the same friction and restitution share one material.
int physics_material(Writer& writer, const Body& body) {
    const auto key = std::make_pair(body.friction, body.restitution);
    const auto found = writer.shared_materials.find(key);
    if (found != writer.shared_materials.end()) return found->second;
    separate(writer.materials);
    writer.materials += "{\"staticFriction\":";
    writer.finite = append_number(writer.materials, body.friction) && writer.finite;
    writer.materials += ",\"dynamicFriction\":";
    writer.finite = append_number(writer.materials, body.friction) && writer.finite;
    writer.materials += ",\"restitution\":";
    writer.finite = append_number(writer.materials, body.restitution) && writer.finite;
    writer.materials += ",\"frictionCombine\":\"multiply\",\"restitutionCombine\":\"multiply\"}";
    writer.shared_materials.emplace(key, writer.material_count);
    return writer.material_count++;
}

// Shapes of one size are written once.
int implicit_shape(Writer& writer, const char* type, const std::string& members) {
    // The finished text is the key, so shapes are shared across the kinds of the scene too: a
    // capsule of zero length and radius 0.5 is written as a sphere and reuses the entry of a real
    // sphere of that radius.
    const std::string shape = std::string("{\"type\":\"") + type + "\",\"" + type + "\":{" + members + "}}";
    const auto found = writer.shared_shapes.find(shape);
    if (found != writer.shared_shapes.end()) return found->second;
    separate(writer.shapes);
    writer.shapes += shape;
    writer.shared_shapes.emplace(shape, writer.shape_count);
    return writer.shape_count++;
}

std::string number_member(Writer& writer, const char* key, double value) {
    std::string text = std::string("\"") + key + "\":";
    writer.finite = append_number(text, value) && writer.finite;
    return text;
}

struct Collider {
    std::string geometry;   // the collider's "geometry" member
    int render_mesh = -1;
    // How the render mesh is made again, for its copy in the body's frame: from a size, or as kept.
    RenderMesh (*make)(const Vec3&) = nullptr;
    Vec3 make_size;
    RenderMesh made;
    // The turn of glTF's y to the shape's axis (capsules, cylinders, cones),
    // or a plane's placement, after the shape's transform.
    Transform offset;
    std::string extras;     // the shape's members of the body's extras
};

RenderMesh box_of(const Vec3& size) { return box_mesh(size); }
RenderMesh sphere_of(const Vec3& size) { return sphere_mesh(size.x); }
RenderMesh capsule_of(const Vec3& size) { return capsule_mesh(size.x, size.y); }
RenderMesh cylinder_of(const Vec3& size) { return cylinder_mesh(size.x, size.y); }
RenderMesh cone_of(const Vec3& size) { return cone_mesh(size.x, size.y); }

// A collider whose triangles or points are a mesh of a node outside the scene;
// the mesh is named too, as readers of the extension's next revision take it.
std::string mesh_geometry(Writer& writer, const std::string& name, int mesh, bool convex) {
    const std::string index = std::to_string(mesh);
    const int node = add_node(writer, name, ",\"mesh\":" + index);
    return "{\"node\":" + std::to_string(node) + ",\"mesh\":" + index + (convex ? ",\"convexHull\":true}" : "}");
}

std::string shape_geometry(int shape) { return "{\"shape\":" + std::to_string(shape) + "}"; }

// A cone is glTF's cylinder of top radius 0: its tip at +y, where Bullet's is
// along +axis, so a scene axis that maps to a negative glTF axis turns it over.
bool make_cone_collider(Writer& writer, const std::string& name, const AxialParameters& cone, int material,
                        Collider& collider, std::string& error) {
    if (!(cone.radius > 0.0) || !(cone.length > 0.0)) {
        error = axial_not_writable_message(name, "cone", cone.radius, cone.length);
        return false;
    }
    collider.offset = cone_turn(writer.mapping, cone.axis);
    collider.extras = std::string("\"axis\":\"") + to_name(cone.axis) + "\"";
    collider.make = cone_of;
    collider.make_size = {cone.radius, cone.length, 0.0};
    collider.render_mesh = shared_mesh(writer, 7, collider.make_size, material, cone_of);
    const std::string members = number_member(writer, "height", cone.length) + ",\"radiusTop\":0," +
                                number_member(writer, "radiusBottom", cone.radius);
    collider.geometry = shape_geometry(implicit_shape(writer, "cylinder", members));
    return true;
}

// glTF's plane is the node's xz plane, facing +y: a node whose y is the normal,
// at the plane's point nearest the origin. The normal and constant as the
// record holds them go to the extras; it is drawn as a square of it.
bool make_plane_collider(Writer& writer, const PlaneParameters& plane, int material, Collider& collider) {
    collider.offset = plane_placement(to_gltf(writer.mapping, plane.normal), plane.constant);
    collider.make = box_of;
    collider.make_size = {PLANE_DRAWN_SIZE, 0.0, PLANE_DRAWN_SIZE};
    collider.render_mesh = shared_mesh(writer, 1, collider.make_size, material, box_of);
    collider.extras = "\"normal\":";
    writer.finite = append_triple(collider.extras, plane.normal) && writer.finite;
    collider.extras += "," + number_member(writer, "constant", plane.constant);
    collider.geometry = shape_geometry(implicit_shape(writer, "plane", ""));
    return true;
}

bool make_collider(Writer& writer, const std::string& name, const Shape& shape, BodyType type, Collider& collider,
                   std::string& error) {
    const int material = static_cast<int>(type);
    const std::string geometry_name = name + " collider";
    switch (shape_type(shape)) {
        case ShapeType::box: {
            const Vec3& extents = std::get<BoxParameters>(shape.parameters).extents;
            Vec3 size;
            for (int i = 0; i < 3; ++i) component(size, writer.mapping.axis[i]) = component(extents, i);
            const int zeros = (size.x == 0.0) + (size.y == 0.0) + (size.z == 0.0);
            if (!(size.x >= 0.0 && size.y >= 0.0 && size.z >= 0.0) || zeros > 1) {
                error = box_not_writable_message(name, extents);
                return false;
            }
            collider.render_mesh = shared_mesh(writer, 1, size, material, box_of);
            collider.make = box_of;
            collider.make_size = size;
            if (zeros == 0) {
                std::string members = "\"size\":";
                writer.finite = append_triple(members, size) && writer.finite;
                collider.geometry = shape_geometry(implicit_shape(writer, "box", members));
                return true;
            }
            collider.geometry = mesh_geometry(writer, geometry_name, collider.render_mesh, false);
            collider.extras = "\"shape\":\"box\",\"extents\":";
            writer.finite = append_triple(collider.extras, extents) && writer.finite;
            return true;
        }
        case ShapeType::sphere: {
            const double radius = scaled_sphere_radius(shape);
            if (!(radius > 0.0)) {
                error = radius_not_writable_message(name, "sphere", radius);
                return false;
            }
            collider.render_mesh = shared_mesh(writer, 2, {radius, 0.0, 0.0}, material, sphere_of);
            collider.make = sphere_of;
            collider.make_size = {radius, 0.0, 0.0};
            collider.geometry = shape_geometry(implicit_shape(writer, "sphere", number_member(writer, "radius", radius)));
            return true;
        }
        case ShapeType::cone:
            return make_cone_collider(writer, name, scaled_cone(shape), material, collider, error);
        case ShapeType::plane:
            return make_plane_collider(writer, std::get<PlaneParameters>(shape.parameters), material, collider);
        case ShapeType::capsule:
        case ShapeType::cylinder: {
            const bool capsule = shape_type(shape) == ShapeType::capsule;
            const AxialParameters& axial = capsule ? static_cast<const AxialParameters&>(
                                                         std::get<CapsuleParameters>(shape.parameters))
                                                   : std::get<CylinderParameters>(shape.parameters);
            const char* kind = capsule ? "capsule" : "cylinder";
            if (!(axial.radius > 0.0) || !(axial.length >= 0.0)) {
                error = axial_not_writable_message(name, kind, axial.radius, axial.length);
                return false;
            }
            collider.offset = axis_turn(writer.mapping.axis[static_cast<int>(axial.axis)]);
            collider.extras = std::string("\"axis\":\"") + to_name(axial.axis) + "\"";
            const Vec3 size = {axial.radius, axial.length, 0.0};
            collider.make = capsule ? capsule_of : cylinder_of;
            collider.make_size = size;
            collider.render_mesh = shared_mesh(writer, capsule ? 4 : 3, size, material, collider.make);
            if (axial.length == 0.0) {
                collider.extras += std::string(",\"shape\":\"") + kind + "\"," + number_member(writer, "radius", axial.radius);
                collider.geometry = capsule ? shape_geometry(implicit_shape(writer, "sphere",
                                                                                     number_member(writer, "radius", axial.radius)))
                                            : mesh_geometry(writer, geometry_name, collider.render_mesh, false);
                return true;
            }
            const std::string members = number_member(writer, "height", axial.length) + "," +
                                        number_member(writer, "radiusTop", axial.radius) + "," +
                                        number_member(writer, "radiusBottom", axial.radius);
            collider.geometry = shape_geometry(implicit_shape(writer, kind, members));
            return true;
        }
        case ShapeType::hull: {
            const std::vector<Vec3>& points = std::get<HullParameters>(shape.parameters).points;
            if (points.empty()) {
                error = empty_shape_message(name, "hull", "points");
                return false;
            }
            std::vector<Vec3> mapped;
            mapped.reserve(points.size());
            RenderMesh cloud;
            for (const Vec3& point : points) {
                mapped.push_back(to_gltf(writer.mapping, point));
                cloud.positions.insert(cloud.positions.end(), {static_cast<float>(mapped.back().x),
                                                               static_cast<float>(mapped.back().y),
                                                               static_cast<float>(mapped.back().z)});
            }
            collider.geometry = mesh_geometry(writer, geometry_name, add_mesh(writer, cloud, POINTS, material), true);
            collider.made = hull_mesh(mapped);
            if (!collider.made.indices.empty()) collider.render_mesh = add_mesh(writer, collider.made, TRIANGLES, material);
            return true;
        }
        case ShapeType::mesh: {
            const MeshParameters& mesh = std::get<MeshParameters>(shape.parameters);
            if (mesh.indices.empty()) {
                error = empty_shape_message(name, "mesh", "triangles");
                return false;
            }
            std::vector<Vec3> mapped;
            mapped.reserve(mesh.vertices.size());
            for (const Vec3& vertex : mesh.vertices) mapped.push_back(to_gltf(writer.mapping, vertex));
            collider.made = triangle_mesh(mapped, mesh.indices, writer.mapping.mirrored);
            collider.render_mesh = add_mesh(writer, collider.made, TRIANGLES, material);
            collider.geometry = mesh_geometry(writer, geometry_name, collider.render_mesh, false);
            // Bullet moves such a body; the reader takes it back only from a file that says it wrote one.
            if (type != BodyType::static_) collider.extras = "\"shape\":\"mesh\"";
            return true;
        }
        case ShapeType::multi_sphere:
        case ShapeType::compound:
            // Written as colliders of their own, one per sphere or child.
            break;
        case ShapeType::none:
            break;
    }
    error = shapeless_body_message(name);
    return false;
}

// Bullet's CF_NO_CONTACT_RESPONSE: a sensor, which glTF calls a trigger.
constexpr std::int32_t NO_CONTACT_RESPONSE_FLAG = 4;

bool is_sensor(const Body& body) { return (body_collision_flags(body) & NO_CONTACT_RESPONSE_FLAG) != 0; }

bool is_zero(const Vec3& v) { return same_vector(v, Vec3{}); }

// The velocities a moving body starts with, in glTF's axes; an angular
// velocity turns the other way in a mirrored frame.
void append_velocities(Writer& writer, const Body& body, std::string& motion) {
    if (!is_zero(body.motion.linear_velocity)) {
        motion += ",\"linearVelocity\":";
        writer.finite = append_triple(motion, to_gltf(writer.mapping, body.motion.linear_velocity)) && writer.finite;
    }
    if (!is_zero(body.motion.angular_velocity)) {
        Vec3 turning = to_gltf(writer.mapping, body.motion.angular_velocity);
        if (writer.mapping.mirrored) turning = {-turning.x + 0.0, -turning.y + 0.0, -turning.z + 0.0};
        motion += ",\"angularVelocity\":";
        writer.finite = append_triple(motion, turning) && writer.finite;
    }
}

// A body Bullet moves says its mass, its inertia and its centre of mass, the
// body's origin, so that an engine does not work out its own. A mass of 0
// holds a body still in Bullet and means infinite to the extension: such a
// body, and a kinematic one, is kinematic and says no mass.
std::string motion_of(Writer& writer, const Body& body) {
    if (body.type == BodyType::static_) return "";
    std::string motion;
    if (body.type == BodyType::kinematic || !(body.mass > 0.0)) {
        motion = "\"motion\":{\"isKinematic\":true" + (body.mass > 0.0 ? "," + number_member(writer, "mass", body.mass) : "");
    } else {
        motion = "\"motion\":{" + number_member(writer, "mass", body.mass);
        Vec3 inertia, mapped;
        if (inertia_diagonal(body, inertia)) {
            for (int i = 0; i < 3; ++i) component(mapped, writer.mapping.axis[i]) = component(inertia, i);
            motion += ",\"inertiaDiagonal\":";
            writer.finite = append_triple(motion, mapped) && writer.finite;
        }
        motion += ",\"centerOfMass\":[0,0,0]";
    }
    append_velocities(writer, body, motion);
    return motion + "}";
}

// The body's filter as glTF's collision systems where they mean the same;
// -1, with a warning, where they cannot.
int collision_filter(Writer& writer, const std::string& name, const Body& body) {
    const BodyCollision& collision = body.collision;
    if (!collision.has_collision_filter) return -1;
    std::string filter;
    if (!filter_of_bits(collision.collision_filter_group, collision.collision_filter_mask, filter)) {
        writer.warnings.push_back(filter_kept_in_extras_message(name, collision.collision_filter_group));
        return -1;
    }
    const auto found = writer.shared_filters.find(filter);
    if (found != writer.shared_filters.end()) return found->second;
    separate(writer.filters);
    writer.filters += filter;
    writer.shared_filters.emplace(filter, writer.filter_count);
    return writer.filter_count++;
}

// The collider of a shape's node, or a sensor's trigger, which has no material.
std::string collider_member(Writer& writer, const Body& body, const std::string& geometry, int filter) {
    const bool trigger = is_sensor(body);
    std::string text = std::string("\"") + (trigger ? "trigger" : "collider") + "\":{\"geometry\":" + geometry;
    if (!trigger) text += ",\"physicsMaterial\":" + std::to_string(physics_material(writer, body));
    if (filter >= 0) text += ",\"collisionFilter\":" + std::to_string(filter);
    return text + "}";
}

// glTF holds a scaled sphere's and cone's sizes scaled, as Bullet collides
// with them: the extras hold them as the shape does.
template <typename Add>
void add_unscaled_sizes(Writer& writer, const Shape& shape, const Add& add) {
    if (shape_type(shape) == ShapeType::sphere)
        add(number_member(writer, "radius", std::get<SphereParameters>(shape.parameters).radius));
    if (shape_type(shape) == ShapeType::cone) {
        const ConeParameters& cone = std::get<ConeParameters>(shape.parameters);
        add(number_member(writer, "radius", cone.radius) + "," + number_member(writer, "length", cone.length));
    }
}

// A scaled BVH or GImpact mesh says so, with the scaling of the mesh beneath it.
template <typename Add>
void add_mesh_form(Writer& writer, const Shape& shape, const Add& add) {
    if (shape_type(shape) != ShapeType::mesh) return;
    const MeshParameters& mesh = std::get<MeshParameters>(shape.parameters);
    if (mesh.form == MeshForm::bvh) return;
    add(mesh.form == MeshForm::scaled_bvh ? "\"scaled_bvh\":true" : "\"gimpact\":true");
    if (same_vector(mesh.mesh_scaling, Vec3{1.0, 1.0, 1.0})) return;
    std::string member = "\"mesh_scaling\":";
    writer.finite = append_triple(member, mesh.mesh_scaling) && writer.finite;
    add(member);
}

// A shape's collider with the shape's margin and scaling in its extras; a
// hull's or mesh's is its node's scale too, as glTF scales its geometry.
bool make_shape_collider(Writer& writer, const std::string& name, const Shape& shape, BodyType type,
                         Collider& collider, std::string& error) {
    if (!make_collider(writer, name, shape, type, collider, error)) return false;
    const auto add = [&collider](const std::string& member) {
        separate(collider.extras);
        collider.extras += member;
    };
    if (shape.has_margin) add(number_member(writer, "margin", shape.margin));
    if (shape.has_scaling) {
        add("\"scaling\":");
        writer.finite = append_triple(collider.extras, shape.scaling) && writer.finite;
        add_unscaled_sizes(writer, shape, add);
    }
    add_mesh_form(writer, shape, add);
    Vec3 geometry;
    if (geometry_scale(shape, geometry)) {
        Transform scale;
        for (int i = 0; i < 3; ++i) component(scale.basis[i], i) = component(geometry, i);
        collider.offset = compose(collider.offset, to_gltf(writer.mapping, scale));
    }
    return true;
}

// The body's extras: what a reader of glTF alone would get wrong.
std::string body_extras(Writer& writer, const Body& body, const std::string& shape_extras, bool static_parent,
                        const Transform& body_read, const Transform* shape_read, const HeldInGltf& held) {
    std::string extras = shape_extras;
    const auto add = [&extras](const std::string& member) {
        separate(extras);
        extras += member;
    };
    if (static_parent) add("\"body\":true");
    // The motion gives back a static body's mass of 0, a dynamic one's above 0 and a kinematic one's of 0 or more.
    const bool mass_kept = body.type == BodyType::static_ ? body.mass == 0.0
                           : body.type == BodyType::dynamic ? body.mass > 0.0 : body.mass >= 0.0;
    if (!mass_kept) {
        add(std::string("\"type\":\"") + to_name(body.type) + "\"," + number_member(writer, "mass", body.mass));
    }
    if (!same_transform(with_narrowed_basis(from_gltf(writer.mapping, body_read)), body.transform)) {
        add("\"basis\":");
        append_basis(writer, extras, body.transform.basis);
    }
    if (shape_read && !same_transform(with_narrowed_basis(from_gltf(writer.mapping, *shape_read)), body.shape.transform)) {
        add("\"shape_basis\":");
        append_basis(writer, extras, body.shape.transform.basis);
    }
    // A trigger has no material.
    if (is_sensor(body)) add(number_member(writer, "friction", body.friction) + "," +
                             number_member(writer, "restitution", body.restitution));
    std::string record;
    writer.finite = append_record_extras(body, held, record) && writer.finite;
    if (!record.empty()) add(record.substr(1));
    return extras.empty() ? "" : ",\"extras\":{\"morvex\":{" + extras + "}}";
}

void add_children(Writer& writer, int node, const std::vector<int>& children) {
    std::string list;
    for (int child : children) list += (list.empty() ? "" : ",") + std::to_string(child);
    writer.nodes[node].insert(writer.nodes[node].size() - 1, ",\"children\":[" + list + "]");
}

void add_body_node(Writer& writer, const std::string& name, int node, const Transform& body_read, std::vector<int>& roots) {
    writer.body_nodes.emplace(name, node);
    writer.placed_bodies.emplace(name, body_read);
    roots.push_back(node);
}

bool write_compound_body(Writer& writer, const std::string& name, const Body& body, std::vector<int>& roots,
                         std::string& error);

bool write_body(Writer& writer, const std::string& name, const Body& body, std::vector<int>& roots, std::string& error) {
    const ShapeType kind = shape_type(body.shape);
    if (kind == ShapeType::compound || kind == ShapeType::multi_sphere) return write_compound_body(writer, name, body, roots, error);
    Collider collider;
    if (!make_shape_collider(writer, name, body.shape, body.type, collider, error)) return false;
    const Transform turn = collider.offset;
    const Transform shape_place = compose(to_gltf(writer.mapping, body.shape.transform), turn);
    Transform body_read, shape_read;
    std::string body_members = placement(writer, to_gltf(writer.mapping, body.transform), body_read);
    const int filter = collision_filter(writer, name, body);
    std::string collider_members = collider_member(writer, body, collider.geometry, filter);
    const std::string motion = motion_of(writer, body);
    Transform identity;
    const bool on_child = !same_transform(shape_place, identity);
    std::string child_place = on_child ? placement(writer, shape_place, shape_read) : "";
    // The body's node draws the whole body, also where the shape sits on a child: clients such as
    // Blender's physics add-on give a rigid body only to a node of a mesh.
    int render_mesh = collider.render_mesh;
    if (on_child && render_mesh >= 0) {
        const RenderMesh body_mesh = collider.make ? placed(collider.make(collider.make_size), shape_read)
                                                   : placed(collider.made, shape_read);
        render_mesh = add_mesh(writer, body_mesh, TRIANGLES, static_cast<int>(body.type));
    }
    const std::string render = render_mesh < 0 ? "" : ",\"mesh\":" + std::to_string(render_mesh);
    Transform turn_back;
    invert(turn, turn_back);
    shape_read = on_child ? compose(shape_read, turn_back) : identity;
    std::string own_extensions = on_child ? motion : motion.empty() ? collider_members : motion + "," + collider_members;
    body_members += render;
    if (!own_extensions.empty()) body_members += ",\"extensions\":{\"KHR_physics_rigid_bodies\":{" + own_extensions + "}}";
    const HeldInGltf held{body.type != BodyType::static_, filter >= 0};
    body_members += body_extras(writer, body, collider.extras, on_child && body.type == BodyType::static_, body_read,
                                &shape_read, held);
    const int node = add_node(writer, name, body_members);
    if (on_child) {
        const int child = add_node(writer, name + " shape",
                                   child_place + ",\"extensions\":{\"KHR_physics_rigid_bodies\":{" + collider_members + "}}");
        add_children(writer, node, {child});
    }
    add_body_node(writer, name, node, body_read, roots);
    return true;
}

bool holds_no_placement(const Transform& transform) { return same_transform(transform, Transform{}); }

void append_transform(Writer& writer, std::string& text, const Transform& transform) {
    text += "{\"translation\":";
    writer.finite = append_triple(text, transform.translation) && writer.finite;
    text += ",\"basis\":";
    append_basis(writer, text, transform.basis);
    text += '}';
}

// A collider of a compound or multi-sphere body: its shape, a compound's
// child or a sphere, and its placement in the body's frame.
struct Leaf {
    const Shape* child = nullptr;
    Shape sphere;
    Transform placement;
    const Shape& shape() const { return child ? *child : sphere; }
};

void multi_sphere_leaves(Writer& writer, const Shape& shape, std::vector<Leaf>& leaves, std::string& skeleton);

// A multi-sphere child of a compound: its spheres' leaves placed through the
// compounds above it; its skeleton holds its margin and scaling too, which a
// top-level multi-sphere keeps beside its skeleton.
void nested_multi_sphere(Writer& writer, const Shape& shape, const Transform& placed, std::vector<Leaf>& leaves,
                         std::string& skeleton) {
    const std::size_t first = leaves.size();
    std::string own;
    multi_sphere_leaves(writer, shape, leaves, own);
    for (std::size_t k = first; k < leaves.size(); ++k) leaves[k].placement = compose(placed, leaves[k].placement);
    own.pop_back();
    if (shape.has_margin) own += "," + number_member(writer, "margin", shape.margin);
    if (shape.has_scaling) {
        own += ",\"scaling\":";
        writer.finite = append_triple(own, shape.scaling) && writer.finite;
    }
    skeleton += own + '}';
}

// The compound's skeleton for the extras: its transform and margin, each
// child's transform, the children of compounds and the spheres of
// multi-spheres among them; the leaves, whose colliders give their shapes, in
// Bullet's order.
void compound_skeleton(Writer& writer, const Shape& compound, const Transform& placed, std::vector<Leaf>& leaves,
                       std::string& skeleton) {
    std::string members;
    if (!holds_no_placement(compound.transform)) {
        members += "\"transform\":";
        append_transform(writer, members, compound.transform);
    }
    if (compound.has_margin) {
        separate(members);
        members += number_member(writer, "margin", compound.margin);
    }
    const Transform here = compose(placed, compound.transform);
    separate(members);
    members += "\"children\":[";
    for (std::size_t i = 0; i < compound.children.size(); ++i) {
        const CompoundChild& child = compound.children[i];
        if (i) members += ',';
        members += "{\"transform\":";
        append_transform(writer, members, child.transform);
        const Transform at = compose(here, child.transform);
        if (shape_type(child.shape) == ShapeType::compound) {
            members += ",\"shape\":";
            compound_skeleton(writer, child.shape, at, leaves, members);
        } else if (shape_type(child.shape) == ShapeType::multi_sphere) {
            members += ",\"shape\":";
            nested_multi_sphere(writer, child.shape, at, leaves, members);
        } else {
            if (!holds_no_placement(child.shape.transform)) {
                members += ",\"shape\":{\"transform\":";
                append_transform(writer, members, child.shape.transform);
                members += '}';
            }
            Leaf leaf;
            leaf.child = &child.shape;
            leaf.placement = compose(at, child.shape.transform);
            leaves.push_back(std::move(leaf));
        }
        members += '}';
    }
    skeleton += "{" + members + "]}";
}

// A sphere collider per sphere, at its centre scaled as Bullet scales it, of
// its radius times the largest scale; the exact spheres go to the skeleton.
void multi_sphere_leaves(Writer& writer, const Shape& shape, std::vector<Leaf>& leaves, std::string& skeleton) {
    const MultiSphereParameters& spheres = std::get<MultiSphereParameters>(shape.parameters);
    const Vec3& s = shape.scaling;
    const double largest = std::fmax(std::fabs(s.x), std::fmax(std::fabs(s.y), std::fabs(s.z)));
    skeleton = "{";
    if (!holds_no_placement(shape.transform)) {
        skeleton += "\"transform\":";
        append_transform(writer, skeleton, shape.transform);
        skeleton += ',';
    }
    skeleton += "\"spheres\":[";
    for (std::size_t i = 0; i < spheres.centers.size(); ++i) {
        const Vec3& c = spheres.centers[i];
        if (i) skeleton += ',';
        skeleton += '[';
        for (double value : {c.x, c.y, c.z}) {
            writer.finite = append_number(skeleton, value) && writer.finite;
            skeleton += ',';
        }
        writer.finite = append_number(skeleton, spheres.radii[i]) && writer.finite;
        skeleton += ']';
        Leaf leaf;
        leaf.sphere.parameters = SphereParameters{spheres.radii[i] * largest};
        Transform at;
        at.translation = {c.x * s.x, c.y * s.y, c.z * s.z};
        leaf.placement = compose(shape.transform, at);
        leaves.push_back(std::move(leaf));
    }
    skeleton += "]}";
}

void append_mesh(RenderMesh& whole, const RenderMesh& part) {
    const std::uint32_t first = static_cast<std::uint32_t>(whole.positions.size() / 3);
    whole.positions.insert(whole.positions.end(), part.positions.begin(), part.positions.end());
    whole.normals.insert(whole.normals.end(), part.normals.begin(), part.normals.end());
    for (std::uint32_t index : part.indices) whole.indices.push_back(first + index);
}

// A compound or multi-sphere body: a collider node per leaf under the body's
// node, which draws them all; its skeleton in the body's extras.
bool write_compound_body(Writer& writer, const std::string& name, const Body& body, std::vector<int>& roots,
                         std::string& error) {
    const bool spheres = shape_type(body.shape) == ShapeType::multi_sphere;
    std::vector<Leaf> leaves;
    std::string skeleton, shape_extras;
    if (spheres) {
        multi_sphere_leaves(writer, body.shape, leaves, skeleton);
        shape_extras = "\"shape\":\"multi_sphere\",\"multi_sphere\":" + skeleton;
        if (body.shape.has_margin) shape_extras += "," + number_member(writer, "margin", body.shape.margin);
        if (body.shape.has_scaling) {
            shape_extras += ",\"scaling\":";
            writer.finite = append_triple(shape_extras, body.shape.scaling) && writer.finite;
        }
    } else {
        compound_skeleton(writer, body.shape, Transform{}, leaves, skeleton);
        shape_extras = "\"shape\":\"compound\",\"compound\":" + skeleton;
    }
    if (leaves.empty()) {
        error = spheres ? empty_shape_message(name, "multi-sphere", "spheres") : empty_shape_message(name, "compound", "children");
        return false;
    }
    Transform body_read;
    std::string body_members = placement(writer, to_gltf(writer.mapping, body.transform), body_read);
    const int filter = collision_filter(writer, name, body);
    std::vector<Collider> colliders(leaves.size());
    std::vector<std::string> leaf_places(leaves.size());
    RenderMesh drawn;
    for (std::size_t k = 0; k < leaves.size(); ++k) {
        const Shape& shape = leaves[k].shape();
        Collider& collider = colliders[k];
        if (!make_shape_collider(writer, name, shape, body.type, collider, error)) return false;
        Transform read;
        leaf_places[k] = placement(writer, compose(to_gltf(writer.mapping, leaves[k].placement), collider.offset), read);
        if (collider.render_mesh >= 0)
            append_mesh(drawn, collider.make ? placed(collider.make(collider.make_size), read) : placed(collider.made, read));
    }
    const std::string motion = motion_of(writer, body);
    if (!drawn.indices.empty())
        body_members += ",\"mesh\":" + std::to_string(add_mesh(writer, drawn, TRIANGLES, static_cast<int>(body.type)));
    if (!motion.empty()) body_members += ",\"extensions\":{\"KHR_physics_rigid_bodies\":{" + motion + "}}";
    const HeldInGltf held{body.type != BodyType::static_, filter >= 0};
    body_members += body_extras(writer, body, shape_extras, body.type == BodyType::static_, body_read, nullptr, held);
    const int node = add_node(writer, name, body_members);
    std::vector<int> children;
    for (std::size_t k = 0; k < leaves.size(); ++k) {
        const Collider& collider = colliders[k];
        std::string members = leaf_places[k] + ",\"extensions\":{\"KHR_physics_rigid_bodies\":{" +
                              collider_member(writer, body, collider.geometry, filter) + "}}";
        if (!collider.extras.empty()) members += ",\"extras\":{\"morvex\":{" + collider.extras + "}}";
        children.push_back(add_node(writer, name + " shape " + std::to_string(k + 1), members));
    }
    add_children(writer, node, children);
    add_body_node(writer, name, node, body_read, roots);
    return true;
}

// Keeps the limits as the scene has them, in degrees and with free axes included, which
// joint_limits converts or drops. The text starts with a comma, which write_constraint cuts off in
// the end.
void append_limits(Writer& writer, std::string& text, const char* key, const Limits& limits) {
    text += std::string(",\"") + key + "\":{\"lower\":";
    writer.finite = append_triple(text, limits.lower) && writer.finite;
    text += ",\"upper\":";
    writer.finite = append_triple(text, limits.upper) && writer.finite;
    text += '}';
}

// The joint frame in a body, as a child of the body's node.
int add_attachment(Writer& writer, const std::string& name, const std::string& body, const Transform& frame,
                   const std::string& members, Transform& read_back) {
    Transform inverse;
    // The frame is made local to the body as a reader will place it, not as the scene has it. A
    // reader multiplies the same two transforms, so the rounding in the body's placement does not
    // shift the joint.
    invert(writer.placed_bodies.at(body), inverse);
    Transform local_read;
    const int node = add_node(writer, name, placement(writer, compose(inverse, frame), local_read) + members);
    read_back = compose(writer.placed_bodies.at(body), local_read);
    // Taken only after add_node, because appending to nodes may move its strings and leave an
    // earlier reference dangling.
    std::string& parent = writer.nodes[writer.body_nodes.at(body)];
    const std::size_t children = parent.find(",\"children\":[");
    if (children == std::string::npos) {
        parent.insert(parent.size() - 1, ",\"children\":[" + std::to_string(node) + "]");
    } else {
        // The body already has children, from its shape or an earlier joint. The list holds only
        // numbers, so the first bracket after its start closes it: [4] becomes [4,7].
        parent.insert(parent.find(']', children), "," + std::to_string(node));
    }
    return node;
}

std::string unsaid_warning(const std::string& name, const std::vector<std::string>& unsaid) {
    std::string text = "Constraint " + name + ": glTF's joints do not say its ";
    for (std::size_t i = 0; i < unsaid.size(); ++i)
        text += (i == 0 ? "" : i + 1 == unsaid.size() ? " or " : ", ") + unsaid[i];
    return text + "; its extras keep them";
}

// The physicsJoints entry of the constraint's limits and drives, and a warning of what they
// cannot say; the time step its motors were converted with.
double append_joint_description(Writer& writer, const std::string& name, const Constraint& constraint) {
    const double time_step = writer.scene.world.solver.time_step;
    std::vector<std::string> unsaid;
    const JointForm form = joint_form(constraint, writer.mapping, time_step, unsaid);
    if (!unsaid.empty()) writer.warnings.push_back(unsaid_warning(name, unsaid));
    separate(writer.joints);
    writer.joints += '{';
    writer.finite = append_joint_form(writer.joints, form) && writer.finite;
    writer.joints += '}';
    return time_step;
}

// A physics-01 constraint: a 6-dof one of a world-space frame, its limits in extras.
bool write_plain_constraint(Writer& writer, const std::string& name, const Constraint& constraint, std::string& error) {
    if (!writer.body_nodes.count(constraint.body_a_name) || !writer.body_nodes.count(constraint.body_b_name)) {
        error = joint_without_body_message(name);
        return false;
    }
    const Transform frame = to_gltf(writer.mapping, constraint.transform);
    Transform read_b, read_a;
    const int connected = add_attachment(writer, name, constraint.body_b_name, frame, "", read_b);
    append_joint_description(writer, name, constraint);
    std::string extras;
    append_limits(writer, extras, "angular_limits", constraint.angular_limits);
    append_limits(writer, extras, "linear_limits", constraint.linear_limits);
    const std::string members = ",\"extensions\":{\"KHR_physics_rigid_bodies\":{\"joint\":{\"connectedNode\":" +
                                std::to_string(connected) + ",\"joint\":" + std::to_string(writer.joint_count++) + "}}}";
    const int node = add_attachment(writer, name, constraint.body_a_name, frame, members, read_a);
    if (!same_transform(narrowed(from_gltf(writer.mapping, read_a)), constraint.transform)) {
        extras += ",\"basis\":";
        append_basis(writer, extras, constraint.transform.basis);
        extras += ",\"translation\":";
        writer.finite = append_triple(extras, constraint.transform.translation) && writer.finite;
    }
    writer.nodes[node].insert(writer.nodes[node].size() - 1, ",\"extras\":{\"morvex\":{" + extras.substr(1) + "}}");
    return true;
}

// The node of a frame on the world's side: a root of the scene, in the world.
int add_world_attachment(Writer& writer, const std::string& name, const Transform& frame, const std::string& members,
                         std::vector<int>& roots) {
    Transform read_back;
    const int node = add_node(writer, name, placement(writer, to_gltf(writer.mapping, frame), read_back) + members);
    roots.push_back(node);
    return node;
}

// The frame of one side: under its body, as the record holds it in the body's
// space, or at the world-space transform; on the world's side a root node.
int add_side(Writer& writer, const std::string& name, const Constraint& constraint, bool side_a,
             const std::string& members, std::vector<int>& roots) {
    const ConstraintRecord& record = constraint.record;
    const Transform& frame = side_a ? record.frame_in_a : record.frame_in_b;
    if (!(side_a ? record.has_body_a : record.has_body_b))
        return add_world_attachment(writer, name, record.has_frames ? frame : constraint.transform, members, roots);
    const std::string& body = side_a ? constraint.body_a_name : constraint.body_b_name;
    Transform read_back;
    if (!record.has_frames)
        return add_attachment(writer, name, body, to_gltf(writer.mapping, constraint.transform), members, read_back);
    const Transform world = place_frame(writer.scene.bodies.at(body).transform, frame);
    return add_attachment(writer, name, body, to_gltf(writer.mapping, world), members, read_back);
}

// A physics-02 constraint of any kind: limits and drives as the extension
// has them, the whole constraint in the joint node's extras.
bool write_recorded_constraint(Writer& writer, const std::string& name, const Constraint& constraint,
                               std::vector<int>& roots, std::string& error) {
    const ConstraintRecord& record = constraint.record;
    if ((record.has_body_a && !writer.body_nodes.count(constraint.body_a_name)) ||
        (record.has_body_b && !writer.body_nodes.count(constraint.body_b_name))) {
        error = joint_without_body_message(name);
        return false;
    }
    const double time_step = append_joint_description(writer, name, constraint);
    const int connected = add_side(writer, name, constraint, false, "", roots);
    std::string members = ",\"extensions\":{\"KHR_physics_rigid_bodies\":{\"joint\":{\"connectedNode\":" +
                          std::to_string(connected) + ",\"joint\":" + std::to_string(writer.joint_count++) +
                          (record.state.disable_collisions ? "" : ",\"enableCollision\":true") +
                          "}}},\"extras\":{\"morvex\":{\"constraint\":";
    writer.finite = append_constraint_extras(members, constraint, time_step) && writer.finite;
    add_side(writer, name, constraint, true, members + "}}", roots);
    return true;
}

bool write_constraint(Writer& writer, const std::string& name, const Constraint& constraint, std::vector<int>& roots,
                      std::string& error) {
    return writer.scene.schema == DocumentSchema::physics_02
               ? write_recorded_constraint(writer, name, constraint, roots, error)
               : write_plain_constraint(writer, name, constraint, error);
}

void append_names(std::string& text, const char* key, const std::vector<const std::string*>& names) {
    text += std::string("\"") + key + "\":[";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) text += ',';
        append_quoted(text, *names[i]);
    }
    text += ']';
}

// A physics-02 scene says so, with its world's gravity and the solver settings that are not Bullet's defaults.
std::string world_extras(Writer& writer, const Scene& scene) {
    if (scene.schema != DocumentSchema::physics_02) return "";
    std::string world;
    if (scene.world.has_gravity) {
        world += "\"gravity\":";
        writer.finite = append_triple(world, scene.world.gravity) && writer.finite;
    }
    const SolverSettings defaults;
    std::string solver;
    for (const SolverNumberKey& key : SOLVER_NUMBER_KEYS) {
        const double value = scene.world.solver.*key.member;
        if (value == defaults.*key.member && std::signbit(value) == std::signbit(defaults.*key.member)) continue;
        separate(solver);
        solver += number_member(writer, key.key, value);
    }
    for (const SolverIntegerKey& key : SOLVER_INTEGER_KEYS) {
        if (scene.world.solver.*key.member == defaults.*key.member) continue;
        separate(solver);
        solver += std::string("\"") + key.key + "\":" + std::to_string(scene.world.solver.*key.member);
    }
    if (!solver.empty()) {
        separate(world);
        world += "\"solver\":{" + solver + "}";
    }
    return ",\"schema\":\"physics-02\"" + (world.empty() ? "" : ",\"world\":{" + world + "}");
}

std::string root_extras(Writer& writer, const Scene& scene) {
    const CoordinateSystem& system = scene.coordinate_system;
    std::string text = std::string(",\"extras\":{\"morvex\":{\"coordinate_system\":[\"") + to_name(system.x) + "\",\"" +
                       to_name(system.y) + "\",\"" + to_name(system.z) + "\"],";
    std::vector<const std::string*> bodies, constraints;
    for (const auto& entry : scene.bodies) bodies.push_back(&entry.first);
    for (const auto& entry : scene.constraints) constraints.push_back(&entry.first);
    append_names(text, "bodies", bodies);
    text += ',';
    append_names(text, "constraints", constraints);
    text += world_extras(writer, scene);
    return text + "}}";
}

// A member of a list of items, left out when there are none (glTF's arrays hold at least one).
void append_list(std::string& json, const char* key, const std::string& items) {
    if (!items.empty()) json += std::string(",\"") + key + "\":[" + items + "]";
}

std::string extension_objects(const Writer& writer) {
    std::string shapes, physics;
    append_list(shapes, "shapes", writer.shapes);
    append_list(physics, "physicsMaterials", writer.materials);
    append_list(physics, "collisionFilters", writer.filters);
    append_list(physics, "physicsJoints", writer.joints);
    std::string text;
    if (!shapes.empty()) text += "\"KHR_implicit_shapes\":{" + shapes.substr(1) + "}";
    if (!physics.empty()) text += std::string(text.empty() ? "" : ",") + "\"KHR_physics_rigid_bodies\":{" + physics.substr(1) + "}";
    return text.empty() ? "" : ",\"extensions\":{" + text + "}";
}

void assemble(Writer& writer, const std::vector<int>& roots, std::string& json) {
    json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"morvex-bullet\"}";
    // Only the extensions the asset uses are listed.
    const bool physics = !writer.nodes.empty(), shapes = !writer.shapes.empty();
    if (physics) {
        json += std::string(",\"extensionsUsed\":[") + (shapes ? "\"KHR_implicit_shapes\"," : "") +
                "\"KHR_physics_rigid_bodies\"]";
    }
    json += ",\"scene\":0,\"scenes\":[{";
    std::string root_list;
    for (std::size_t i = 0; i < roots.size(); ++i) root_list += (i ? "," : "") + std::to_string(roots[i]);
    if (!root_list.empty()) json += "\"nodes\":[" + root_list + "]";
    json += "}]";
    std::string nodes;
    for (const std::string& node : writer.nodes) {
        separate(nodes);
        nodes += node;
    }
    append_list(json, "nodes", nodes);
    append_list(json, "meshes", writer.meshes);
    append_list(json, "accessors", writer.accessors);
    append_list(json, "bufferViews", writer.views);
    std::string materials;
    for (const char* colour : BODY_COLOURS) {
        separate(materials);
        materials += std::string("{\"pbrMetallicRoughness\":{\"baseColorFactor\":") + colour +
                     ",\"metallicFactor\":0,\"roughnessFactor\":0.8},\"doubleSided\":true}";
    }
    if (!writer.meshes.empty()) append_list(json, "materials", materials);
    json += extension_objects(writer);
    json += root_extras(writer, writer.scene);
}

}  // namespace

bool write_gltf(const Scene& scene, GltfParts& parts, std::string& error) {
    // Bullet's hull computer, which makes the hulls' render meshes, is never given one.
    if (!check_finite(scene, error)) return false;
    Writer writer{scene, {}, {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, 0, 0, 0, parts.binary, {}, {}, {}, {}, 0, {},
                  parts.warnings, {}, {}, true};
    if (!make_frame_mapping(scene.coordinate_system, writer.mapping, error)) return false;
    std::vector<int> roots;
    const bool written = visit_in_order(scene, scene.bodies, scene.body_order, [&](const auto& entry) {
        return write_body(writer, entry.first, entry.second, roots, error);
    }) && visit_in_order(scene, scene.constraints, scene.constraint_order, [&](const auto& entry) {
        return write_constraint(writer, entry.first, entry.second, roots, error);
    });
    if (!written) return false;
    assemble(writer, roots, parts.json);
    if (!writer.finite) {
        error = NOT_FINITE_MESSAGE;
        return false;
    }
    return true;
}

}  // namespace morvex

// The in-memory scene that both conversions pass through: plain data, no
// Bullet or Python objects, owned by one module call.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "scene/constraint_fields.h"
#include "scene/solver_settings.h"
#include "scene/vec3.h"

namespace morvex {

inline bool same_vector(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// basis[i] is the direction of the local i-axis in the parent frame, that is
// column i of the rotation matrix (Bullet's btMatrix3x3 is the transpose).
struct Transform {
    Vec3 translation;
    Vec3 basis[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
};

enum class AxisDirection : std::int32_t { up = 0, right = 1, forward = 2, backward = 3 };
enum class Axis : std::int32_t { x = 0, y = 1, z = 2 };
enum class BodyType : std::int32_t { static_ = 0, dynamic = 1, kinematic = 2 };
// physics-02 documents hold what physics-01 ones do and more, in their own
// order; physics-01 is the schema of the module's two first functions.
enum class DocumentSchema : std::int32_t { physics_01 = 0, physics_02 = 1 };
// Kinds after mesh are physics-02's.
enum class ShapeType : std::int32_t {
    none = 0,
    box = 1,
    sphere = 2,
    cylinder = 3,
    capsule = 4,
    hull = 5,
    mesh = 6,
    cone = 7,
    multi_sphere = 8,
    plane = 9,
    compound = 10,
};
constexpr ShapeType LAST_PHYSICS_01_SHAPE = ShapeType::mesh;

struct CoordinateSystem {
    AxisDirection x;
    AxisDirection y;
    AxisDirection z;
};

constexpr CoordinateSystem DEFAULT_COORDINATE_SYSTEM = {AxisDirection::right, AxisDirection::up,
                                                        AxisDirection::backward};

inline bool operator==(const CoordinateSystem& a, const CoordinateSystem& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator!=(const CoordinateSystem& a, const CoordinateSystem& b) { return !(a == b); }

// Shape parameters, one alternative per ShapeType; the alternative's index in
// ShapeParameters is the ShapeType value.
struct NoShape {};
struct BoxParameters {
    Vec3 extents;  // full edge lengths, not half lengths
};
struct SphereParameters {
    double radius = 0.0;
};
struct AxialParameters {
    Axis axis = Axis::y;
    double radius = 0.0;
    double length = 0.0;  // cylinder: full length; capsule: distance between the hemisphere centres
};
struct CylinderParameters : AxialParameters {};
struct CapsuleParameters : AxialParameters {};
struct HullParameters {
    std::vector<Vec3> points;
};
// Bullet's kinds of triangle mesh shape: a BVH mesh (static bodies only), a
// scaled BVH mesh (btScaledBvhTriangleMeshShape over a BVH mesh, static bodies
// only) and a GImpact mesh, which moving bodies may have.
enum class MeshForm : std::int32_t { bvh = 0, scaled_bvh = 1, gimpact = 2 };
struct MeshParameters {
    std::vector<std::uint32_t> indices;  // three vertex numbers per triangle
    std::vector<Vec3> vertices;
    MeshForm form = MeshForm::bvh;
    // Of a scaled BVH or GImpact mesh: the scaling of its mesh interface, apart
    // from the shape's own (a BVH mesh's scaling is its mesh interface's).
    Vec3 mesh_scaling = {1.0, 1.0, 1.0};
};

// radius: of the base; length: the height along the axis.
struct ConeParameters : AxialParameters {};
struct MultiSphereParameters {
    std::vector<Vec3> centers;
    std::vector<double> radii;  // one per centre
};
// The points p of the plane normal . p = constant; static bodies only.
struct PlaneParameters {
    Vec3 normal;
    double constant = 0.0;
};

// Its children, any number, compounds among them, are the Shape's own. (A
// physics-01 shape with a transform is Bullet's compound of that one child.)
struct CompoundParameters {};

// Compounds nest at most this deep, in documents and in files.
constexpr int MAX_COMPOUND_DEPTH = 64;

using ShapeParameters = std::variant<NoShape, BoxParameters, SphereParameters, CylinderParameters,
                                     CapsuleParameters, HullParameters, MeshParameters, ConeParameters,
                                     MultiSphereParameters, PlaneParameters, CompoundParameters>;

struct CompoundChild;

struct Shape {
    Transform transform;  // placement in the body's local frame
    ShapeParameters parameters;
    std::vector<CompoundChild> children;  // of a compound
    // physics-02: a collision margin other than Bullet's default for the kind
    // (see shape_margins.h for the kinds it is carried for).
    bool has_margin = false;
    double margin = 0.0;
    // physics-02: the shape's local scaling, other than (1, 1, 1), kept apart
    // from its sizes as Bullet holds them (see carries_scaling).
    bool has_scaling = false;
    Vec3 scaling = {1.0, 1.0, 1.0};
};

// The kinds whose scaling physics-02 keeps: all but compounds, of which Bullet
// serializes none. The sizes stay as Bullet holds them beside it: a box's,
// cylinder's and capsule's scaled, their scaling folded into the dimensions;
// a sphere's, cone's, hull's, mesh's and multi-sphere's unscaled.
inline bool carries_scaling(ShapeType type) {
    return type != ShapeType::none && type != ShapeType::compound;
}

struct CompoundChild {
    Transform transform;  // placement in the compound's frame
    Shape shape;
};

inline ShapeType shape_type(const Shape& shape) { return static_cast<ShapeType>(shape.parameters.index()); }

// How a physics-02 body moves, as its rigid body record holds it; the
// defaults are Bullet's, and physics-01 keeps them.
struct BodyMotion {
    Vec3 linear_velocity;
    Vec3 angular_velocity;
    Vec3 linear_factor = {1.0, 1.0, 1.0};
    Vec3 angular_factor = {1.0, 1.0, 1.0};
    double linear_damping = 0.0;
    double angular_damping = 0.0;
    double linear_sleeping_threshold = 0.8f;
    double angular_sleeping_threshold = 1.0f;
    // Without, what Bullet's world gives a body of its flags: the world's
    // gravity when it is dynamic, none when static or kinematic.
    bool has_gravity = false;
    Vec3 gravity;
    // Without, the shape's own for the mass, as the writer computes it. The
    // diagonal of the inertia tensor in the body's frame, mass x length^2; a
    // record holds its inverse, 0 standing for 0 both ways.
    bool has_local_inertia = false;
    Vec3 local_inertia;
};

// Bullet's large value of single precision, the default of thresholds.
constexpr double BULLET_LARGE_FLOAT = 1e18f;

// What a physics-02 body's collision object record holds beyond physics-01;
// Bullet's defaults where the document, or an older file's DNA, has nothing.
struct BodyCollision {
    double deactivation_time = 0.0;
    double rolling_friction = 0.0;
    Vec3 anisotropic_friction = {1.0, 1.0, 1.0};
    // Bullet's CF_ANISOTROPIC_* mode: 0 none, 1 friction, 2 rolling friction.
    std::int32_t anisotropic_friction_mode = 0;
    double contact_stiffness = BULLET_LARGE_FLOAT;
    double contact_damping = 0.1f;
    double contact_processing_threshold = BULLET_LARGE_FLOAT;
    double ccd_motion_threshold = 0.0;
    double ccd_swept_sphere_radius = 0.0;
    // Without, the flags of the body's type: static 1, dynamic 0, kinematic 3.
    bool has_collision_flags = false;
    std::int32_t collision_flags = 0;
    // 0: what Bullet's world gives a body of its flags (sleeping when static,
    // active otherwise); else Bullet's ACTIVE_TAG (1) to FIXED_BASE_MULTI_BODY (6).
    std::int32_t activation_state = 0;
    // Without, what Bullet's world gives a body of its flags.
    bool has_collision_filter = false;
    std::int32_t collision_filter_group = 0;
    std::int32_t collision_filter_mask = 0;
};

struct Body {
    BodyType type = BodyType::static_;
    double mass = 0.0;
    double friction = 0.0;
    double restitution = 0.0;
    Transform transform;
    Shape shape;
    BodyMotion motion;
    BodyCollision collision;
    // physics-02: a plain collision object, Bullet's btCollisionObject rather
    // than a btRigidBody: static, and without a rigid body's motion.
    bool collision_object = false;
};

// What a physics-02 constraint holds beyond physics-01's: its kind, whether
// one side is the world, its frames as the record holds them, each in its own
// body's space, and its kind's fields.
struct ConstraintRecord {
    bool has_body_a = true;  // false: the world on side A
    bool has_body_b = true;
    bool has_frames = false;  // else the frames follow from the world-space transform
    Transform frame_in_a;    // a point2point's pivots are the origins
    Transform frame_in_b;
    ConstraintState state;
    ConstraintFields fields;
};

inline ConstraintType constraint_type(const ConstraintRecord& record) {
    return static_cast<ConstraintType>(record.fields.index());
}

struct Limits {
    Vec3 upper;
    Vec3 lower;
};

// Bullet's 6-dof kinds lock every axis but leave every rotation free (lower
// above upper), in degrees.
inline const Limits FREE_ROTATION = {
    {radians_to_degrees(-1.0f), radians_to_degrees(-1.0f), radians_to_degrees(-1.0f)},
    {radians_to_degrees(1.0f), radians_to_degrees(1.0f), radians_to_degrees(1.0f)}};
// The same in 32-bit degrees, as the limits of a constraint given by its
// world-space transform are read: reading the written default gives it back.
inline const Limits FREE_ROTATION_32 = {
    {float(radians_to_degrees(-1.0f)), float(radians_to_degrees(-1.0f)), float(radians_to_degrees(-1.0f))},
    {float(radians_to_degrees(1.0f)), float(radians_to_degrees(1.0f)), float(radians_to_degrees(1.0f))}};

struct Constraint {
    std::string body_a_name;
    std::string body_b_name;
    Transform transform;  // the joint frame in world coordinates
    Limits angular_limits;  // degrees
    Limits linear_limits;
    ConstraintRecord record;  // physics-02
};

// std::less<std::string> compares as unsigned bytes, shorter prefix first:
// exactly the name order both conversions process elements in.
using BodyMap = std::map<std::string, Body>;
using ConstraintMap = std::map<std::string, Constraint>;

// The world record of a physics-02 scene.
struct WorldSettings {
    bool has_gravity = false;  // without, gravity along -up, as physics-01 has it
    Vec3 gravity;
    SolverSettings solver;
};

struct Scene {
    CoordinateSystem coordinate_system = DEFAULT_COORDINATE_SYSTEM;
    BodyMap bodies;
    ConstraintMap constraints;
    DocumentSchema schema = DocumentSchema::physics_01;
    // physics-02: the elements in the order they were added, which is the
    // order they are built and written in. physics-01 leaves them empty.
    std::vector<BodyMap::const_iterator> body_order;
    std::vector<ConstraintMap::const_iterator> constraint_order;
    WorldSettings world;  // physics-02
};

// Names mostly arrive in order: placed at the end, such a name is inserted in
// constant time, and any other name takes the usual search.
template <typename Map>
bool insert_named(Map& map, std::string name, typename Map::mapped_type&& element,
                  std::vector<typename Map::const_iterator>* order) {
    const std::size_t size = map.size();
    const auto inserted = map.try_emplace(map.end(), std::move(name), std::move(element));
    if (map.size() == size) return false;
    if (order) order->push_back(inserted);
    return true;
}

// The first element of a name stays; a later one is dropped. Returns whether
// the element was added. The element is moved only when it is added. A
// physics-02 scene keeps the order of the elements added.
inline bool insert_body(Scene& scene, std::string name, Body&& body) {
    return insert_named(scene.bodies, std::move(name), std::move(body),
                        scene.schema == DocumentSchema::physics_02 ? &scene.body_order : nullptr);
}
inline bool insert_constraint(Scene& scene, std::string name, Constraint&& constraint) {
    return insert_named(scene.constraints, std::move(name), std::move(constraint),
                        scene.schema == DocumentSchema::physics_02 ? &scene.constraint_order : nullptr);
}

// Each element in the scene's order: the order added for physics-02, name
// order for physics-01. Stops at the first visit that returns false.
template <typename Map, typename Visit>
bool visit_in_order(const Scene& scene, const Map& elements,
                    const std::vector<typename Map::const_iterator>& order, Visit&& visit) {
    if (scene.schema == DocumentSchema::physics_02) {
        for (const auto& element : order)
            if (!visit(*element)) return false;
        return true;
    }
    for (const auto& element : elements)
        if (!visit(element)) return false;
    return true;
}

}  // namespace morvex

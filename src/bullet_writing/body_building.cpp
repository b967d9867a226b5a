#include "bullet_writing/body_building.h"

#include <atomic>
#include <cmath>
#include <thread>

#include "bullet_writing/body_inertia.h"
#include "bullet_writing/body_state.h"
#include "scene/document_key_names.h"
#include "scene/enum_names.h"
#include "scene/failure.h"
#include "scene/format_text.h"

namespace morvex {
namespace {

// btRigidBody's constructor numbers each body from a static counter without
// synchronisation (the number serves Bullet's debugging only and is not
// written): conversions on other threads take turns at the constructor. The
// turn is that short, the body's memory being taken before it, that waiting
// spins rather than sleeps.
class NumberingTurn {
public:
    NumberingTurn() {
        while (taken_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    NumberingTurn(const NumberingTurn&) = delete;
    NumberingTurn& operator=(const NumberingTurn&) = delete;
    ~NumberingTurn() { taken_.clear(std::memory_order_release); }

private:
    static std::atomic_flag taken_;
};

std::atomic_flag NumberingTurn::taken_ = ATOMIC_FLAG_INIT;

std::unique_ptr<btRigidBody> make_rigid_body(float mass, btCollisionShape* shape, const btVector3& inertia) {
    // Freed unless the body is made in it.
    struct Memory {
        void* block;
        ~Memory() { btRigidBody::operator delete(block); }
    } memory{btRigidBody::operator new(sizeof(btRigidBody))};
    NumberingTurn turn;
    std::unique_ptr<btRigidBody> rigid_body(new (memory.block) btRigidBody(mass, nullptr, shape, inertia));
    memory.block = nullptr;
    return rigid_body;
}

// -0 is zero; NaN is not.
bool is_zero(float mass) { return std::fabs(mass) <= 0.0f; }

// Bullet's BVH build crashes on a mesh without triangles and reads outside
// the vertices for an index that names none; the indices past the last whole
// triangle are never read.
bool check_mesh(const char* name, const MeshParameters& mesh, std::string& error) {
    const std::size_t used = mesh.indices.size() / 3 * 3;
    if (used == 0) return fail(error, format_text("Rigid body %s has mesh collision shape without triangles", name));
    for (std::size_t i = 0; i < used; ++i) {
        if (mesh.indices[i] >= mesh.vertices.size())
            return fail(error, format_text("Rigid body %s has mesh index %u, but only %u vertices", name,
                                           static_cast<unsigned>(mesh.indices[i]),
                                           static_cast<unsigned>(mesh.vertices.size())));
    }
    return true;
}

// A compound's children are held to the rules of the body's own shape.
bool check_shape(const char* text, BodyType type, const Shape& shape, std::string& error) {
    const auto* mesh = std::get_if<MeshParameters>(&shape.parameters);
    if (mesh && mesh->form != MeshForm::gimpact && type != BodyType::static_)
        return fail(error, format_text("Rigid body %s has mesh collision shape, but is not static", text));
    if (mesh) return check_mesh(text, *mesh, error);
    if (shape_type(shape) == ShapeType::plane && type != BodyType::static_)
        return fail(error, format_text("Rigid body %s has plane collision shape, but is not static", text));
    const auto* spheres = std::get_if<MultiSphereParameters>(&shape.parameters);
    if (spheres && spheres->centers.empty())
        return fail(error, format_text("Rigid body %s has multi-sphere collision shape without spheres", text));
    if (shape_type(shape) == ShapeType::none)
        return fail(error, format_text("Rigid body %s has no collision shape", text));
    for (const CompoundChild& child : shape.children)
        if (!check_shape(text, type, child.shape, error)) return false;
    return true;
}

// The first key of the motion that a rigid body has and a plain collision
// object has not, or nullptr.
const char* rigid_body_key(const BodyMotion& motion) {
    const BodyMotion defaults;
    if (!same_vector(motion.linear_velocity, defaults.linear_velocity)) return key_names::linear_velocity;
    if (!same_vector(motion.angular_velocity, defaults.angular_velocity)) return key_names::angular_velocity;
    if (!same_vector(motion.linear_factor, defaults.linear_factor)) return key_names::linear_factor;
    if (!same_vector(motion.angular_factor, defaults.angular_factor)) return key_names::angular_factor;
    if (motion.linear_damping != defaults.linear_damping) return key_names::linear_damping;
    if (motion.angular_damping != defaults.angular_damping) return key_names::angular_damping;
    if (motion.linear_sleeping_threshold != defaults.linear_sleeping_threshold)
        return key_names::linear_sleeping_threshold;
    if (motion.angular_sleeping_threshold != defaults.angular_sleeping_threshold)
        return key_names::angular_sleeping_threshold;
    if (motion.has_gravity) return key_names::gravity;
    if (motion.has_local_inertia) return key_names::local_inertia;
    return nullptr;
}

bool check_collision_object(const char* text, const Body& body, std::string& error) {
    if (body.type != BodyType::static_)
        return fail(error, format_text("Collision object %s is %s, but collision objects are static", text,
                                       to_name(body.type)));
    if (const char* key = rigid_body_key(body.motion))
        return fail(error, format_text("Collision object %s has %s, which only rigid bodies have", text, key));
    return true;
}

bool check_body(const std::string& name, const Body& body, std::string& error) {
    // Bullet's serializer stores a name pointer but no text for an empty name.
    if (name.empty()) return fail(error, "Rigid body with an empty name is not supported");
    const char* text = name.c_str();
    if (body.collision_object && !check_collision_object(text, body, error)) return false;
    if (body.type == BodyType::static_ && !is_zero(body.mass))
        return fail(error, format_text("Rigid body %s is static, but has non-zero mass %f, mass", text,
                                       static_cast<double>(body.mass)));
    if (body.type == BodyType::dynamic && is_zero(body.mass))
        return fail(error, format_text("Rigid body %s is dynamic, but has zero mass", text));
    // Bullet takes a negative mass as it is: its inverse pulls the body against gravity's push.
    if (body.type == BodyType::dynamic && body.mass < 0.0f)
        return fail(error, format_text("Rigid body %s is dynamic, but has negative mass %f", text,
                                       static_cast<double>(body.mass)));
    return check_shape(text, body.type, body.shape, error);
}

// A plain collision object, placed as a rigid body is.
void build_collision_object(const Body& body, BuiltBody& built) {
    built.collision_object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *built.collision_object;
    object.setCollisionShape(built.shape.collision_shape.get());
    const btTransform placement = to_bt_transform(body.transform);
    object.setWorldTransform(placement);
    object.setInterpolationWorldTransform(placement);
    object.setFriction(body.friction);
    object.setRestitution(body.restitution);
    apply_collision_state(body.collision, object);
}

// The inertia tensor in the world follows from the local one while the body
// is still at the origin, as the constructor computes it.
void build_rigid_body(const Body& body, BuiltBody& built) {
    btCollisionShape* shape = built.shape.collision_shape.get();
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (!is_zero(body.mass)) shape->calculateLocalInertia(body.mass, inertia);
    built.rigid_body = make_rigid_body(body.mass, shape, inertia);
    if (body.motion.has_local_inertia) {
        built.rigid_body->setInvInertiaDiagLocal(inverse_of_local_inertia(body.motion.local_inertia));
        built.rigid_body->updateInertiaTensor();
    }
    const btTransform placement = to_bt_transform(body.transform);
    built.rigid_body->setWorldTransform(placement);
    built.rigid_body->setInterpolationWorldTransform(placement);
    built.rigid_body->setFriction(body.friction);
    built.rigid_body->setRestitution(body.restitution);
    if (body.type == BodyType::kinematic)
        built.rigid_body->setCollisionFlags(built.rigid_body->getCollisionFlags() |
                                            btCollisionObject::CF_KINEMATIC_OBJECT);
    apply_body_state(body, *built.rigid_body);
}

}  // namespace

bool build_body(const std::string& name, const Body& body, BuiltBody& built, std::string& error) {
    if (!check_body(name, body, error)) return false;
    built.shape = build_shape(body.shape);
    if (body.collision_object)
        build_collision_object(body, built);
    else
        build_rigid_body(body, built);
    return true;
}

}  // namespace morvex

#include "bullet_reading/scene_decoding.h"

#include <cstring>

#include <BulletFileLoader/btBulletFile.h>

#include "bullet_reading/serialized_transform.h"
#include "bullet_reading/shape_decoding.h"
#include "scene/failure.h"
#include "scene/format_text.h"

namespace morvex {
namespace {

std::string name_of(const LoaderBlocks& blocks, const void* record, const char* name) {
    if (!name) return format_text("unnamed-0x%zx", reinterpret_cast<std::size_t>(record));
    // Bullet's serializer leaves an empty name as a pointer to no chunk at all.
    const LoaderBlock* block = find_block(blocks, name);
    if (!block || !block->type.empty()) return std::string();
    return std::string(name, strnlen(name, block->size));
}

// Friction and restitution: NaN and everything not above 0 become 0.
float clamp_coefficient(float value) {
    if (!(value > 0.0f)) return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

Vec3 to_degrees(const btVector3FloatData& radians) {
    const float* value = radians.m_floats;
    return {value[0] * RADIANS_TO_DEGREES, value[1] * RADIANS_TO_DEGREES, value[2] * RADIANS_TO_DEGREES};
}

// The loader lists a null record for a chunk it chose not to read, and a
// chunk's code need not match its records.
const char* const UNREADABLE_DATA = "Can't parse input as bullet data";

// Every constraint record of Bullet's starts with the members read from
// btTypedConstraintData: the name and the constraint type.
bool holds_constraint_head(const LoaderBlocks& blocks, const void* pointer) {
    const LoaderBlock* block = find_block(blocks, pointer);
    return block && !block->type.empty() && block->size >= sizeof(btTypedConstraintData);
}

bool decode_bodies(const bParse::btBulletFile& file, const LoaderBlocks& blocks, Scene& scene, std::string& error) {
    for (int i = 0; i < file.m_rigidBodies.size(); ++i) {
        const auto* record =
            find_records<btRigidBodyFloatData>(blocks, file.m_rigidBodies[i], "btRigidBodyFloatData", 1);
        if (!record) return fail(error, UNREADABLE_DATA);
        DecodeContext context{blocks, i, record_name(blocks, *record)};
        Body body;
        if (!decode_body(context, *record, body, error)) return false;
        insert_body(scene, std::move(context.name), std::move(body));
    }
    return true;
}

bool decode_constraints(const bParse::btBulletFile& file, const LoaderBlocks& blocks, Scene& scene,
                        std::string& error) {
    for (int i = 0; i < file.m_constraints.size(); ++i) {
        const void* pointer = file.m_constraints[i];
        const auto* record = static_cast<const btTypedConstraintData*>(pointer);
        if (!holds_constraint_head(blocks, pointer)) return fail(error, UNREADABLE_DATA);
        DecodeContext context{blocks, i, record_name(blocks, *record)};
        const auto* six_dof =
            find_records<btGeneric6DofConstraintData>(blocks, pointer, "btGeneric6DofConstraintData", 1);
        if (record->m_objectType != D6_CONSTRAINT_TYPE || !six_dof)
            return fail(error, format_text("Constraint %s (#%d) is not 6dof, but we only support those",
                                           context.name.c_str(), i));
        Constraint constraint;
        if (!decode_constraint(context, *six_dof, constraint, error)) return false;
        insert_constraint(scene, std::move(context.name), std::move(constraint));
    }
    return true;
}

}  // namespace

std::string record_name(const LoaderBlocks& blocks, const btRigidBodyFloatData& record) {
    return name_of(blocks, &record, record.m_collisionObjectData.m_name);
}

std::string record_name(const LoaderBlocks& blocks, const btTypedConstraintData& record) {
    return name_of(blocks, &record, record.m_name);
}

bool decode_body(const DecodeContext& context, const btRigidBodyFloatData& record, Body& body, std::string& error) {
    const btCollisionObjectFloatData& object = record.m_collisionObjectData;
    body.mass = record.m_inverseMass == 0.0f ? 0.0f : 1.0f / record.m_inverseMass;
    if (object.m_collisionFlags & btCollisionObject::CF_KINEMATIC_OBJECT)
        body.type = BodyType::kinematic;
    else
        body.type = body.mass == 0.0f ? BodyType::static_ : BodyType::dynamic;
    body.friction = clamp_coefficient(object.m_friction);
    body.restitution = clamp_coefficient(object.m_restitution);
    body.transform = to_scene_transform(read_bt_transform(object.m_worldTransform));
    const auto* shape = static_cast<const btCollisionShapeData*>(object.m_collisionShape);
    if (!is_shape_record(context.blocks, shape))
        return fail(error, format_text("Body %s (#%d) has no collision shape", context.name.c_str(), context.index));
    return decode_shape(context, shape, body.shape, error);
}

bool decode_constraint(const DecodeContext& context, const btGeneric6DofConstraintData& record, Constraint& constraint,
                       std::string& error) {
    const btTypedConstraintData& head = record.m_typeConstraintData;
    const char* name = context.name.c_str();
    const auto* body_a = find_records<btRigidBodyFloatData>(context.blocks, head.m_rbA, "btRigidBodyFloatData", 1);
    if (!body_a)
        return fail(error, format_text("Constraint %s (#%d) does not have body A specified", name, context.index));
    const auto* body_b = find_records<btRigidBodyFloatData>(context.blocks, head.m_rbB, "btRigidBodyFloatData", 1);
    if (!body_b)
        return fail(error, format_text("Constraint %s (#%d) does not have body B specified", name, context.index));
    const btTransform body_a_transform = read_bt_transform(body_a->m_collisionObjectData.m_worldTransform);
    constraint.transform = to_scene_transform(body_a_transform * read_bt_transform(record.m_rbAFrame));
    constraint.body_a_name = record_name(context.blocks, *body_a);
    constraint.body_b_name = record_name(context.blocks, *body_b);
    constraint.linear_limits = {to_vec3(record.m_linearUpperLimit), to_vec3(record.m_linearLowerLimit)};
    constraint.angular_limits = {to_degrees(record.m_angularUpperLimit), to_degrees(record.m_angularLowerLimit)};
    return true;
}

bool decode_scene(const bParse::btBulletFile& file, const LoaderBlocks& blocks,
                  const CoordinateSystem& coordinate_system, Scene& scene, std::string& error) {
    scene.coordinate_system = coordinate_system;
    return decode_bodies(file, blocks, scene, error) && decode_constraints(file, blocks, scene, error);
}

}  // namespace morvex

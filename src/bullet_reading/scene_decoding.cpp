#include "bullet_reading/scene_decoding.h"

#include <cstring>
#include <set>
#include <unordered_set>

#include "bullet_reading/body_state_decoding.h"
#include "bullet_reading/constraint_decoding.h"
#include "bullet_reading/serialized_transform.h"
#include "bullet_reading/shape_decoding.h"
#include "bullet_reading/world_record.h"
#include "scene/entry_names.h"
#include "scene/frame_placement.h"
#include "scene/failure.h"
#include "scene/format_text.h"
#include "scene/gravity_axes.h"

namespace morvex {
namespace {

constexpr const char* BODY_FLOAT = "btRigidBodyFloatData";
constexpr const char* BODY_DOUBLE = "btRigidBodyDoubleData";
constexpr const char* OBJECT_FLOAT = "btCollisionObjectFloatData";
constexpr const char* OBJECT_DOUBLE = "btCollisionObjectDoubleData";
constexpr const char* SIX_DOF_FLOAT = "btGeneric6DofConstraintData";
constexpr const char* SIX_DOF_DOUBLE = "btGeneric6DofConstraintDoubleData2";

std::string name_of(const LoaderBlocks& blocks, const LoaderBlock& record, const char* name) {
    if (!name) return format_text("unnamed-0x%llx", static_cast<unsigned long long>(record.old_pointer));
    // Bullet's serializer leaves an empty name as a pointer to no chunk at all.
    const LoaderBlock* block = find_block_after(blocks, record, name);
    if (!block || !block->type.empty()) return std::string();
    const auto* text = static_cast<const char*>(block->data);
    return std::string(text, strnlen(text, block->size));
}

// Friction and restitution: NaN and everything not above 0 become 0.
template <typename Scalar>
Scalar clamp_coefficient(Scalar value) {
    // The test is negated because a comparison with NaN is false: value <= 0 would let NaN
    // through. So -0.5 gives 0, 0.3 stays and 1.7 gives 1.
    if (!(value > Scalar(0))) return Scalar(0);
    return value > Scalar(1) ? Scalar(1) : value;
}

// In 32 bits for single-precision data, in doubles where the constraint or
// its bodies are of double precision (older double-precision builds wrote
// single-precision constraint records).
Vec3 to_degrees(const btVector3FloatData& radians, bool in_doubles) {
    const float* value = radians.m_floats;
    if (in_doubles)
        return {value[0] * RADIANS_TO_DEGREES_DOUBLE, value[1] * RADIANS_TO_DEGREES_DOUBLE,
                value[2] * RADIANS_TO_DEGREES_DOUBLE};
    return {value[0] * RADIANS_TO_DEGREES, value[1] * RADIANS_TO_DEGREES, value[2] * RADIANS_TO_DEGREES};
}

// The flag has no effect on double data; it is there so that the constraint template can call both
// overloads alike.
Vec3 to_degrees(const btVector3DoubleData& radians, bool) {
    const double* value = radians.m_floats;
    return {value[0] * RADIANS_TO_DEGREES_DOUBLE, value[1] * RADIANS_TO_DEGREES_DOUBLE,
            value[2] * RADIANS_TO_DEGREES_DOUBLE};
}

// The loader lists a null record for a chunk it chose not to read, and a
// chunk's code need not match its records.
const char* const UNREADABLE_DATA = "Can't parse input as bullet data";

// Every constraint record of Bullet's starts with the members read from
// btTypedConstraintData: the bodies, the name and the constraint type.
bool holds_constraint_head(const LoaderBlock* block) {
    // The size test keeps reads of the common head inside the block while the exact record type is
    // still unknown.
    return block && !block->type.empty() && block->size >= sizeof(btTypedConstraintData);
}

// What a rigid body's record shares with a plain collision object's.
template <typename Object>
bool decode_object_record(const DecodeContext& context, const Object& object, Body& body, std::string& error) {
    body.friction = clamp_coefficient(object.m_friction);
    body.restitution = clamp_coefficient(object.m_restitution);
    body.transform = scene_transform(object.m_worldTransform);
    const btCollisionShapeData* shape = find_shape_record(context.blocks, object.m_collisionShape);
    if (!shape)
        return fail(error, format_text("Body %s (#%d) has no collision shape", context.name.c_str(), context.index));
    return decode_shape(context, shape, body.shape, error);
}

template <typename Record>
bool decode_body_record(const DecodeContext& context, const Record& record, Body& body, std::string& error) {
    const auto& object = record.m_collisionObjectData;
    using Scalar = decltype(record.m_inverseMass);
    body.mass = record.m_inverseMass == Scalar(0) ? Scalar(0) : Scalar(1) / record.m_inverseMass;
    if (object.m_collisionFlags & btCollisionObject::CF_KINEMATIC_OBJECT)
        body.type = BodyType::kinematic;
    else
        body.type = body.mass == 0.0 ? BodyType::static_ : BodyType::dynamic;
    return decode_object_record(context, object, body, error);
}

// A plain collision object's record of either precision.
struct ObjectRecord {
    const LoaderBlock* block = nullptr;
    const btCollisionObjectFloatData* single = nullptr;
    const btCollisionObjectDoubleData* double_ = nullptr;
};

bool as_object(const LoaderBlock* block, ObjectRecord& object) {
    object.block = block;
    object.single = as_records<btCollisionObjectFloatData>(block, OBJECT_FLOAT, 1);
    if (!object.single) object.double_ = as_records<btCollisionObjectDoubleData>(block, OBJECT_DOUBLE, 1);
    return object.single || object.double_;
}

std::string object_record_name(const LoaderBlocks& blocks, const ObjectRecord& object) {
    return object.single ? name_of(blocks, *object.block, object.single->m_name)
                         : name_of(blocks, *object.block, object.double_->m_name);
}

// A static body marked as a plain collision object, with the settings its
// record shares with a rigid body's.
template <typename Object>
bool decode_plain_object(const DecodeContext& context, const Object& object, const RecordMembers& members,
                         Body& body, std::string& error) {
    body.collision_object = true;
    if (!decode_object_record(context, object, body, error)) return false;
    decode_collision(object, body.type, true, members, body.collision);
    return true;
}

// A rigid body record of either precision; a constraint joins bodies of
// either, whatever its own.
struct BodyRecord {
    const LoaderBlock* block = nullptr;
    // At most one of the two is set; code that gets a found record tests single and otherwise
    // follows double_ without a further test.
    const btRigidBodyFloatData* single = nullptr;
    const btRigidBodyDoubleData* double_ = nullptr;
};

bool as_body(const LoaderBlock* block, BodyRecord& body) {
    body.block = block;
    body.single = as_records<btRigidBodyFloatData>(block, BODY_FLOAT, 1);
    if (!body.single) body.double_ = as_records<btRigidBodyDoubleData>(block, BODY_DOUBLE, 1);
    return body.single || body.double_;
}

bool find_body(const LoaderBlocks& blocks, const void* pointer, BodyRecord& body) {
    return as_body(find_block(blocks, pointer), body);
}

std::string body_record_name(const LoaderBlocks& blocks, const BodyRecord& body) {
    return body.single ? record_name(blocks, *body.block, *body.single)
                       : record_name(blocks, *body.block, *body.double_);
}

const void* record_address(const BodyRecord& body) {
    return body.single ? static_cast<const void*>(body.single) : static_cast<const void*>(body.double_);
}

// The name the body has in the Scene.
std::string body_name(const DecodeContext& context, const BodyRecord& body) {
    if (context.body_names) {
        const auto renamed = context.body_names->find(record_address(body));
        if (renamed != context.body_names->end()) return renamed->second;
    }
    return body_record_name(context.blocks, body);
}

// The frame is given relative to the body, so composing it with the body's world transform places
// the joint in the world. The precisions of body and frame vary independently, which makes four
// combinations.
template <typename Frame>
Transform joint_frame(const BodyRecord& body, const Frame& frame) {
    return body.single ? compose(body.single->m_collisionObjectData.m_worldTransform, frame)
                       : compose(body.double_->m_collisionObjectData.m_worldTransform, frame);
}

template <typename Record>
bool decode_constraint_record(const DecodeContext& context, const Record& record, Constraint& constraint,
                              std::string& error) {
    const auto& head = record.m_typeConstraintData;
    const char* name = context.name.c_str();
    BodyRecord body_a, body_b;
    if (!find_body(context.blocks, head.m_rbA, body_a))
        return fail(error, format_text("Constraint %s (#%d) does not have body A specified", name, context.index));
    if (!find_body(context.blocks, head.m_rbB, body_b))
        return fail(error, format_text("Constraint %s (#%d) does not have body B specified", name, context.index));
    constraint.transform = joint_frame(body_a, record.m_rbAFrame);
    constraint.body_a_name = body_name(context, body_a);
    constraint.body_b_name = body_name(context, body_b);
    constraint.linear_limits = {to_vec3(record.m_linearUpperLimit), to_vec3(record.m_linearLowerLimit)};
    const bool in_doubles = body_a.double_ || body_b.double_;
    constraint.angular_limits = {to_degrees(record.m_angularUpperLimit, in_doubles),
                                 to_degrees(record.m_angularLowerLimit, in_doubles)};
    return true;
}

// The body's placement in the world, exact.
Transform body_placement(const BodyRecord& body) {
    return body.single ? scene_transform(body.single->m_collisionObjectData.m_worldTransform)
                       : scene_transform(body.double_->m_collisionObjectData.m_worldTransform);
}

btTransform body_transform(const BodyRecord& body) {
    btTransform transform;
    if (body.single)
        transform.deSerializeFloat(body.single->m_collisionObjectData.m_worldTransform);
    else
        transform.deSerializeDouble(body.double_->m_collisionObjectData.m_worldTransform);
    return transform;
}

// What the file's constraint records begin with, as Bullet's importer reads them.
struct FileKind {
    int version;
    bool double_heads;  // double-precision data from 2.82 on
};

bool decode_fixed_record(const DecodeContext& context, const void* pointer, const LoaderBlock* block,
                         const FileKind& file, Constraint& constraint, std::string& error) {
    const auto* head = static_cast<const btTypedConstraintData*>(pointer);
    if (block->size < (file.double_heads ? sizeof(btTypedConstraintDoubleData) : sizeof(btTypedConstraintFloatData)))
        return fail(error, UNREADABLE_DATA);
    BodyRecord body_a, body_b;
    if (!find_body(context.blocks, head->m_rbA, body_a) || !find_body(context.blocks, head->m_rbB, body_b))
        return fail(error, format_text("Constraint %s (#%d) is fixed but lacks a body, which Bullet's importer "
                                       "rebuilds as nothing",
                                       context.name.c_str(), context.index));
    decode_fixed_constraint(pointer, file.double_heads, file.version, body_transform(body_a),
                            body_transform(body_b), constraint);
    return true;
}

// A physics-02 constraint: one side may be the world, left out by name; the
// world-space transform is the frame of its first body, for glTF.
bool decode_recorded_constraint(const DecodeContext& context, const void* pointer, const LoaderBlock* block,
                                const FileKind& file, Constraint& constraint, std::string& error) {
    const auto* head = static_cast<const btTypedConstraintData*>(pointer);
    const char* name = context.name.c_str();
    if (head->m_objectType == FIXED_CONSTRAINT_TYPE) {
        if (!decode_fixed_record(context, pointer, block, file, constraint, error)) return false;
    } else if (!decode_constraint_kind(block, pointer, file.version, constraint)) {
        context.unsupported = LEFT_OUT_CONSTRAINT_KINDS;
        return fail(error, format_text("Constraint %s (#%d) is of Bullet's constraint type %d, which is not supported",
                                       name, context.index, head->m_objectType));
    }
    ConstraintRecord& record = constraint.record;
    BodyRecord body_a, body_b;
    record.has_body_a = find_body(context.blocks, head->m_rbA, body_a);
    record.has_body_b = find_body(context.blocks, head->m_rbB, body_b);
    if (!record.has_body_a && !record.has_body_b)
        return fail(error, format_text("Constraint %s (#%d) has neither body", name, context.index));
    if (record.has_body_a) constraint.body_a_name = body_name(context, body_a);
    if (record.has_body_b) constraint.body_b_name = body_name(context, body_b);
    constraint.transform = record.has_body_a ? place_frame(body_placement(body_a), record.frame_in_a)
                                             : place_frame(body_placement(body_b), record.frame_in_b);
    return true;
}

struct SceneDecoding {
    const FileRecords& records;
    const LoaderBlocks& blocks;
    const ReadingOptions& options;
    Scene& scene;
    ReadingReport& report;
    std::string& error;
    std::set<std::string> left_out_bodies;
    BodyNames renamed_bodies;                           // physics-02
    std::unordered_set<const void*> left_out_records;  // physics-02
    Vec3 world_gravity;                                 // physics-02: what the writer gives the world
};

bool keeps_order(const SceneDecoding& decoding) { return decoding.scene.schema == DocumentSchema::physics_02; }

// physics-02 keeps a later element of a name used before under a new name.
template <typename Map>
bool rename_if_used(SceneDecoding& decoding, const Map& elements, const char* kind, std::string& name) {
    if (!keeps_order(decoding) || !elements.count(name)) return false;
    name = unused_name(elements, name);
    add_left_out(decoding.report, kind, name);
    return true;
}

// A failure on content the Scene cannot hold leaves the element out, when so
// asked; any other failure stands.
bool leave_out(SceneDecoding& decoding, const DecodeContext& context) {
    if (!decoding.options.skip_unsupported || !context.unsupported) return false;
    add_left_out(decoding.report, context.unsupported, context.name);
    // Reading goes on and may still succeed, so the message of the skipped element must not
    // remain.
    decoding.error.clear();
    return true;
}

// How many records ahead the index's memory is asked for: the decoder's
// lookups of the pointers of one record wait on memory, one after the other.
constexpr std::size_t RECORDS_AHEAD = 8;

void prefetch_pointer(const LoaderBlocks& blocks, const void* pointer) {
    prefetch_key(blocks.addresses, reinterpret_cast<std::uintptr_t>(pointer));
}

template <typename Object>
void prefetch_object(const LoaderBlocks& blocks, const Object& object) {
    prefetch_pointer(blocks, object.m_collisionShape);
    prefetch_pointer(blocks, object.m_name);
}

// The lookups of a body's shape and name.
void prefetch_body(const LoaderBlocks& blocks, const LoaderBlock* block) {
    BodyRecord body;
    if (!as_body(block, body)) return;
    if (body.single)
        prefetch_object(blocks, body.single->m_collisionObjectData);
    else
        prefetch_object(blocks, body.double_->m_collisionObjectData);
}

// The lookups of a constraint's bodies and name.
void prefetch_constraint(const LoaderBlocks& blocks, const LoaderBlock* block) {
    if (!holds_constraint_head(block)) return;
    const auto* head = static_cast<const btTypedConstraintData*>(block->data);
    prefetch_pointer(blocks, head->m_rbA);
    prefetch_pointer(blocks, head->m_rbB);
    prefetch_pointer(blocks, head->m_name);
}

bool decode_body_of(const DecodeContext& context, const BodyRecord& record, Body& body, std::string& error) {
    return record.single ? decode_body(context, *record.single, body, error)
                         : decode_body(context, *record.double_, body, error);
}

bool decode_bodies(SceneDecoding& decoding) {
    const auto& bodies = decoding.records.rigid_bodies;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (i + RECORDS_AHEAD < bodies.size()) prefetch_body(decoding.blocks, bodies[i + RECORDS_AHEAD]);
        BodyRecord record;
        if (!as_body(decoding.records.rigid_bodies[i], record)) return fail(decoding.error, UNREADABLE_DATA);
        DecodeContext context{decoding.blocks, static_cast<int>(i), body_record_name(decoding.blocks, record)};
        context.schema = decoding.scene.schema;
        Body body;
        if (!decode_body_of(context, record, body, decoding.error)) {
            if (!leave_out(decoding, context)) return false;
            decoding.left_out_bodies.insert(context.name);
            decoding.left_out_records.insert(record_address(record));
            continue;
        }
        if (keeps_order(decoding)) {
            if (record.single)
                decode_body_state(*record.single, decoding.records.members, decoding.world_gravity, body);
            else
                decode_body_state(*record.double_, decoding.records.members, decoding.world_gravity, body);
        }
        if (rename_if_used(decoding, decoding.scene.bodies, RENAMED_BODIES, context.name))
            decoding.renamed_bodies.emplace(record_address(record), context.name);
        const std::string name = context.name;
        if (!insert_body(decoding.scene, std::move(context.name), std::move(body)))
            add_left_out(decoding.report, LEFT_OUT_BODY_NAMES, name);
    }
    return true;
}

// After the rigid bodies, as Bullet's importer builds them. physics-01 has no
// place for them and reports them left out. No constraint joins one.
bool decode_collision_objects(SceneDecoding& decoding) {
    const std::size_t first_index = decoding.records.rigid_bodies.size();
    const auto& objects = decoding.records.collision_objects;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        ObjectRecord record;
        if (!as_object(objects[i], record)) return fail(decoding.error, UNREADABLE_DATA);
        DecodeContext context{decoding.blocks, static_cast<int>(first_index + i),
                              object_record_name(decoding.blocks, record)};
        if (!keeps_order(decoding)) {
            add_left_out(decoding.report, LEFT_OUT_COLLISION_OBJECTS, context.name);
            continue;
        }
        context.schema = decoding.scene.schema;
        Body body;
        const RecordMembers& members = decoding.records.members;
        std::string& error = decoding.error;
        const bool decoded = record.single ? decode_plain_object(context, *record.single, members, body, error)
                                           : decode_plain_object(context, *record.double_, members, body, error);
        if (!decoded) {
            if (!leave_out(decoding, context)) return false;
            continue;
        }
        rename_if_used(decoding, decoding.scene.bodies, RENAMED_BODIES, context.name);
        const std::string name = context.name;
        if (!insert_body(decoding.scene, std::move(context.name), std::move(body)))
            add_left_out(decoding.report, LEFT_OUT_BODY_NAMES, name);
    }
    return true;
}

// Bullet's class of a constraint type (btTypedConstraintType), for messages.
std::string constraint_class(int type) {
    switch (type) {
    case POINT2POINT_CONSTRAINT_TYPE:
        return "btPoint2PointConstraint";
    case HINGE_CONSTRAINT_TYPE:
        return "btHingeConstraint";
    case CONETWIST_CONSTRAINT_TYPE:
        return "btConeTwistConstraint";
    case D6_CONSTRAINT_TYPE:
        return "btGeneric6DofConstraint of a record layout Bullet does not write";
    case SLIDER_CONSTRAINT_TYPE:
        return "btSliderConstraint";
    case CONTACT_CONSTRAINT_TYPE:
        return "a contact constraint";
    case D6_SPRING_CONSTRAINT_TYPE:
        return "btGeneric6DofSpringConstraint";
    case GEAR_CONSTRAINT_TYPE:
        return "btGearConstraint";
    case FIXED_CONSTRAINT_TYPE:
        return "btFixedConstraint";
    case D6_SPRING_2_CONSTRAINT_TYPE:
        return "btGeneric6DofSpring2Constraint";
    default:
        return format_text("a constraint of unknown type %d", type);
    }
}

// The constraint at `pointer`, the data of `block`.
bool decode_any_constraint(const DecodeContext& context, const void* pointer, const LoaderBlock* block,
                           const FileKind& file, Constraint& constraint, std::string& error) {
    if (context.schema == DocumentSchema::physics_02)
        return decode_recorded_constraint(context, pointer, block, file, constraint, error);
    const auto* head = static_cast<const btTypedConstraintData*>(pointer);
    if (head->m_objectType == D6_CONSTRAINT_TYPE) {
        if (const auto* single = as_records<btGeneric6DofConstraintData>(block, SIX_DOF_FLOAT, 1))
            return decode_constraint(context, *single, constraint, error);
        if (const auto* double_ = as_records<btGeneric6DofConstraintDoubleData2>(block, SIX_DOF_DOUBLE, 1))
            return decode_constraint(context, *double_, constraint, error);
    }
    context.unsupported = LEFT_OUT_CONSTRAINT_KINDS;
    const std::string message = format_text("Constraint %s (#%d) is not 6dof, but we only support those",
                                            context.name.c_str(), context.index);
    if (!context.constraint_class_in_messages) return fail(error, message);
    return fail(error, message + ": it is " + constraint_class(head->m_objectType));
}

// Left out with a body it joins, unless (physics-01) a body of that name is there.
bool joins_left_out_body(const SceneDecoding& decoding, const void* pointer, const Constraint& constraint) {
    if (keeps_order(decoding)) {
        const auto* head = static_cast<const btTypedConstraintData*>(pointer);
        BodyRecord body_a, body_b;
        return (find_body(decoding.blocks, head->m_rbA, body_a) && decoding.left_out_records.count(record_address(body_a))) ||
               (find_body(decoding.blocks, head->m_rbB, body_b) && decoding.left_out_records.count(record_address(body_b)));
    }
    for (const std::string* name : {&constraint.body_a_name, &constraint.body_b_name})
        if (decoding.left_out_bodies.count(*name) && !decoding.scene.bodies.count(*name)) return true;
    return false;
}

bool decode_constraints(SceneDecoding& decoding) {
    const FileKind file{decoding.records.version, decoding.records.double_precision && decoding.records.version >= 282};
    const auto& constraints = decoding.records.constraints;
    for (std::size_t i = 0; i < constraints.size(); ++i) {
        if (i + RECORDS_AHEAD < constraints.size()) prefetch_constraint(decoding.blocks, constraints[i + RECORDS_AHEAD]);
        const LoaderBlock* block = constraints[i];
        if (!holds_constraint_head(block)) return fail(decoding.error, UNREADABLE_DATA);
        const void* pointer = block->data;
        DecodeContext context{decoding.blocks, static_cast<int>(i),
                              record_name(decoding.blocks, *block, *static_cast<const btTypedConstraintData*>(pointer))};
        if (keeps_order(decoding)) context.body_names = &decoding.renamed_bodies;
        context.schema = decoding.scene.schema;
        context.constraint_class_in_messages = decoding.options.constraint_class_in_messages;
        Constraint constraint;
        if (!decode_any_constraint(context, pointer, block, file, constraint, decoding.error)) {
            if (!leave_out(decoding, context)) return false;
            continue;
        }
        if (joins_left_out_body(decoding, pointer, constraint)) {
            add_left_out(decoding.report, LEFT_OUT_JOINED, context.name);
            continue;
        }
        rename_if_used(decoding, decoding.scene.constraints, RENAMED_CONSTRAINTS, context.name);
        const std::string name = context.name;
        if (!insert_constraint(decoding.scene, std::move(context.name), std::move(constraint)))
            add_left_out(decoding.report, LEFT_OUT_CONSTRAINT_NAMES, name);
    }
    return true;
}

}  // namespace

std::string record_name(const LoaderBlocks& blocks, const LoaderBlock& block, const btRigidBodyFloatData& record) {
    return name_of(blocks, block, record.m_collisionObjectData.m_name);
}

std::string record_name(const LoaderBlocks& blocks, const LoaderBlock& block, const btRigidBodyDoubleData& record) {
    return name_of(blocks, block, record.m_collisionObjectData.m_name);
}

std::string record_name(const LoaderBlocks& blocks, const LoaderBlock& block, const btTypedConstraintData& record) {
    return name_of(blocks, block, record.m_name);
}

bool decode_body(const DecodeContext& context, const btRigidBodyFloatData& record, Body& body, std::string& error) {
    return decode_body_record(context, record, body, error);
}

bool decode_body(const DecodeContext& context, const btRigidBodyDoubleData& record, Body& body, std::string& error) {
    return decode_body_record(context, record, body, error);
}

bool decode_constraint(const DecodeContext& context, const btGeneric6DofConstraintData& record, Constraint& constraint,
                       std::string& error) {
    return decode_constraint_record(context, record, constraint, error);
}

bool decode_constraint(const DecodeContext& context, const btGeneric6DofConstraintDoubleData2& record,
                       Constraint& constraint, std::string& error) {
    return decode_constraint_record(context, record, constraint, error);
}

bool decode_scene(const FileRecords& records, const CoordinateSystem& coordinate_system, const ReadingOptions& options,
                  Scene& scene, ReadingReport& report, std::string& error) {
    scene.coordinate_system = coordinate_system;
    scene.schema = options.schema;
    WorldRecord world;
    if (scene.schema == DocumentSchema::physics_02 && find_world_record(records, world))
        decode_world(world, coordinate_system, scene.world);
    count_left_out(report, LEFT_OUT_SOFT_BODIES, records.soft_bodies);
    count_left_out(report, LEFT_OUT_MULTIBODIES, records.multibodies);
    SceneDecoding decoding{records, records.blocks, options, scene, report, error, {}, {}, {}, {}};
    decoding.world_gravity = scene.world.has_gravity ? scene.world.gravity : scene_gravity(coordinate_system);
    return decode_bodies(decoding) && decode_collision_objects(decoding) && decode_constraints(decoding);
}

}  // namespace morvex

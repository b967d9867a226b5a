#include "bullet_reading/shape_decoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <unordered_set>

#include "scene/reading_report.h"
#include "bullet_reading/serialized_transform.h"
#include "scene/failure.h"
#include "scene/format_text.h"
#include "scene/doubtful_values.h"
#include "scene/shape_margins.h"

#include <BulletCollision/CollisionShapes/btBox2dShape.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>

namespace morvex {
namespace {

// The record Bullet writes for each shape type the decoder reads.
struct ShapeRecord {
    // The value of m_shapeType that selects this row.
    int shape_type;
    // The struct name the loader's block must carry as its type.
    const char* type;
    // The least size in bytes the block needs for a cast to that struct to stay inside it.
    std::size_t size;
};
constexpr ShapeRecord SHAPE_RECORDS[] = {
    {BOX_SHAPE_PROXYTYPE, "btConvexInternalShapeData", sizeof(btConvexInternalShapeData)},
    {BOX_2D_SHAPE_PROXYTYPE, "btConvexInternalShapeData", sizeof(btConvexInternalShapeData)},
    {SPHERE_SHAPE_PROXYTYPE, "btConvexInternalShapeData", sizeof(btConvexInternalShapeData)},
    {CYLINDER_SHAPE_PROXYTYPE, "btCylinderShapeData", sizeof(btCylinderShapeData)},
    {CAPSULE_SHAPE_PROXYTYPE, "btCapsuleShapeData", sizeof(btCapsuleShapeData)},
    {CONVEX_HULL_SHAPE_PROXYTYPE, "btConvexHullShapeData", sizeof(btConvexHullShapeData)},
    {TRIANGLE_MESH_SHAPE_PROXYTYPE, "btTriangleMeshShapeData", sizeof(btTriangleMeshShapeData)},
    {COMPOUND_SHAPE_PROXYTYPE, "btCompoundShapeData", sizeof(btCompoundShapeData)},
    {CONE_SHAPE_PROXYTYPE, "btConeShapeData", sizeof(btConeShapeData)},
    {MULTI_SPHERE_SHAPE_PROXYTYPE, "btMultiSphereShapeData", sizeof(btMultiSphereShapeData)},
    {STATIC_PLANE_PROXYTYPE, "btStaticPlaneShapeData", sizeof(btStaticPlaneShapeData)},
    {SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE, "btScaledTriangleMeshShapeData", sizeof(btScaledTriangleMeshShapeData)},
    {GIMPACT_SHAPE_PROXYTYPE, "btGImpactMeshShapeData", sizeof(btGImpactMeshShapeData)},
};

// Follows compounds of one child down to the shape they hold, multiplying
// their child placements from the outermost inwards.
bool unwrap_compounds(const DecodeContext& context, const btCollisionShapeData*& record, btTransform& placement,
                      std::string& error) {
    const char* name = context.name.c_str();
    std::unordered_set<const btCollisionShapeData*> compounds;
    while (record->m_shapeType == COMPOUND_SHAPE_PROXYTYPE) {
        if (!compounds.insert(record).second)
            return fail(error, format_text("Body %s (#%d) compound shape contains itself", name, context.index));
        const auto& compound = *reinterpret_cast<const btCompoundShapeData*>(record);
        if (compound.m_numChildShapes != 1) {
            context.unsupported = LEFT_OUT_COMPOUNDS;
            return fail(error, format_text("Body %s (#%d) compound shape with %d elements (!= 1) is not supported",
                                           name, context.index, compound.m_numChildShapes));
        }
        const auto* child = find_records<btCompoundShapeChildData>(context.blocks, compound.m_childShapePtr,
                                                                   "btCompoundShapeChildData", 1);
        const btCollisionShapeData* child_shape =
            child ? find_shape_record(context.blocks, child->m_childShape) : nullptr;
        if (!child_shape)
            return fail(error, format_text("Body %s (#%d) compound shape has no child shape", name, context.index));
        placement = placement * read_bt_transform(child->m_transform);
        record = child_shape;
    }
    return true;
}

// Bullet keeps the local scaling folded into a box's dimensions already.
BoxParameters decode_box(const btConvexInternalShapeData& record) {
    // The stored values are half extents less the margin, so the margin goes back on before
    // doubling: 0.46 with a margin of 0.04 gives a side of 1.0.
    const float* dimensions = record.m_implicitShapeDimensions.m_floats;
    const float margin = record.m_collisionMargin;
    return {{(dimensions[0] + margin) * 2.0f, (dimensions[1] + margin) * 2.0f, (dimensions[2] + margin) * 2.0f}};
}

// physics-01 holds a sphere's radius scaled; physics-02 keeps it as Bullet
// does, unscaled, and the scaling beside it.
SphereParameters decode_sphere(const DecodeContext& context, const btConvexInternalShapeData& record) {
    const float radius = record.m_implicitShapeDimensions.m_floats[0];
    if (context.schema == DocumentSchema::physics_02) return {radius};
    return {radius * record.m_localScaling.m_floats[0]};
}

// Bullet writes unsigned 16-bit indices into these signed fields.
std::uint32_t widen_index(short value) { return static_cast<std::uint16_t>(value); }

// A negative count is read as zero; cast directly, -1 would become the largest size_t.
std::size_t non_negative(int count) { return static_cast<std::size_t>(std::max(count, 0)); }

// Bullet writes the arrays of each mesh part apart; parts that shared them
// would decode to the square of the data's size.
bool has_own_arrays(const LoaderBlocks& blocks, const btMeshPartData& part, std::unordered_set<const void*>& arrays) {
    // The set is shared by all parts of one mesh, so a block met a second time, in this part or a
    // later one, gives false. Pointers that name no block are skipped, so null or leftover values
    // in unused fields do not count as sharing.
    for (const void* array : {static_cast<const void*>(part.m_vertices3f), static_cast<const void*>(part.m_vertices3d),
                              static_cast<const void*>(part.m_indices32),
                              static_cast<const void*>(part.m_3indices16), static_cast<const void*>(part.m_indices16),
                              static_cast<const void*>(part.m_3indices8)})
        if (is_block(blocks, array) && !arrays.insert(array).second) return false;
    return true;
}

// Bullet has been seen to leave m_3indices8 uninitialised beside a real index
// array, so it counts only when no other array is there. False when the
// array does not hold the part's triangles.
bool append_indices(const LoaderBlocks& blocks, const btMeshPartData& part, std::uint32_t first_vertex,
                    std::vector<std::uint32_t>& indices) {
    const std::size_t triangles = non_negative(part.m_numTriangles);
    if (is_block(blocks, part.m_3indices16)) {
        // A triplet record covers a whole triangle, while the flat arrays hold one index to a
        // record: 2 triangles take 2 triplets or 6 single indices.
        const auto* triplets = find_records<btShortIntIndexTripletData>(blocks, part.m_3indices16,
                                                                        "btShortIntIndexTripletData", triangles);
        if (!triplets) return false;
        // Adding first_vertex turns an index within the part into one within the mesh: with 8
        // vertices in the parts before, index 2 becomes 10.
        for (std::size_t triangle = 0; triangle < triangles; ++triangle)
            for (short value : triplets[triangle].m_values) indices.push_back(first_vertex + widen_index(value));
    } else if (is_block(blocks, part.m_indices32)) {
        const auto* values = find_records<btIntIndexData>(blocks, part.m_indices32, "btIntIndexData", 3 * triangles);
        if (!values) return false;
        for (std::size_t i = 0; i < 3 * triangles; ++i)
            indices.push_back(first_vertex + static_cast<std::uint32_t>(values[i].m_value));
    } else if (is_block(blocks, part.m_indices16)) {
        const auto* values =
            find_records<btShortIntIndexData>(blocks, part.m_indices16, "btShortIntIndexData", 3 * triangles);
        if (!values) return false;
        // Widening goes through the unsigned type, so a stored -1 becomes 65535 and not a huge
        // 32-bit index.
        for (std::size_t i = 0; i < 3 * triangles; ++i)
            indices.push_back(first_vertex + widen_index(values[i].m_value));
    } else if (is_block(blocks, part.m_3indices8)) {
        const auto* triplets =
            find_records<btCharIndexTripletData>(blocks, part.m_3indices8, "btCharIndexTripletData", triangles);
        if (!triplets) return false;
        for (std::size_t triangle = 0; triangle < triangles; ++triangle)
            for (unsigned char value : triplets[triangle].m_values) indices.push_back(first_vertex + value);
    }
    // A part with no index array at all also gets here: it adds no triangles and counts as a
    // success.
    return true;
}

bool unknown_shape_kind(const DecodeContext& context, const btCollisionShapeData& record, std::string& error) {
    context.unsupported = LEFT_OUT_SHAPE_KINDS;
    return fail(error, format_text("Unknown type 0x%x for shape %s (#%d)", static_cast<unsigned>(record.m_shapeType),
                                   context.name.c_str(), context.index));
}

// A cone's radius and height, its implicit dimensions, as Bullet's importer
// takes them: the radius along x (along y for a cone along x).
bool decode_cone(const DecodeContext& context, const btConeShapeData& record, ConeParameters& cone,
                 std::string& error) {
    const int up = record.m_upIndex;
    if (up < 0 || up > 2)
        return fail(error, format_text("Unknown cone shape axis for body %s (#%d)", context.name.c_str(), context.index));
    const float* dimensions = record.m_convexInternalShapeData.m_implicitShapeDimensions.m_floats;
    cone.axis = static_cast<Axis>(up);
    cone.radius = dimensions[up == 0 ? 1 : 0];
    cone.length = dimensions[up];
    return true;
}

bool decode_multi_sphere(const DecodeContext& context, const btMultiSphereShapeData& record,
                         MultiSphereParameters& spheres, std::string& error) {
    const std::size_t count = non_negative(record.m_localPositionArraySize);
    const auto* array = count == 0 ? nullptr
                                   : find_records<btPositionAndRadius>(context.blocks, record.m_localPositionArrayPtr,
                                                                       "btPositionAndRadius", count);
    if (!array)
        return fail(error, format_text("Multi-sphere shape %s (#%d) has more spheres than its array holds",
                                       context.name.c_str(), context.index));
    for (std::size_t i = 0; i < count; ++i) {
        spheres.centers.push_back(to_vec3(array[i].m_pos));
        spheres.radii.push_back(array[i].m_radius);
    }
    return true;
}

// btGImpactMeshShape writes its records of its one sub type, a mesh.
bool decode_gimpact(const DecodeContext& context, const btGImpactMeshShapeData& record, MeshParameters& mesh,
                    std::string& error) {
    if (record.m_gimpactSubType != CONST_GIMPACT_TRIMESH_SHAPE) {
        context.unsupported = LEFT_OUT_SHAPE_KINDS;
        return fail(error, format_text("Unknown GImpact sub type %d for shape %s (#%d)", record.m_gimpactSubType,
                                       context.name.c_str(), context.index));
    }
    mesh.form = MeshForm::gimpact;
    mesh.mesh_scaling = to_vec3(record.m_meshInterface.m_scaling);
    return decode_mesh(context, record.m_meshInterface, mesh, error);
}

// The kinds physics-02 adds.
bool decode_physics_02_parameters(const DecodeContext& context, const btCollisionShapeData& record,
                                  ShapeParameters& parameters, std::string& error) {
    switch (record.m_shapeType) {
        case CONE_SHAPE_PROXYTYPE:
            return decode_cone(context, reinterpret_cast<const btConeShapeData&>(record),
                               parameters.emplace<ConeParameters>(), error);
        case MULTI_SPHERE_SHAPE_PROXYTYPE:
            return decode_multi_sphere(context, reinterpret_cast<const btMultiSphereShapeData&>(record),
                                       parameters.emplace<MultiSphereParameters>(), error);
        case STATIC_PLANE_PROXYTYPE: {
            const auto& plane = reinterpret_cast<const btStaticPlaneShapeData&>(record);
            parameters = PlaneParameters{to_vec3(plane.m_planeNormal), plane.m_planeConstant};
            return true;
        }
        case SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE: {
            const btStridingMeshInterfaceData& mesh_data =
                reinterpret_cast<const btScaledTriangleMeshShapeData&>(record).m_trimeshShapeData.m_meshInterface;
            MeshParameters& mesh = parameters.emplace<MeshParameters>();
            mesh.form = MeshForm::scaled_bvh;
            mesh.mesh_scaling = to_vec3(mesh_data.m_scaling);
            return decode_mesh(context, mesh_data, mesh, error);
        }
        case GIMPACT_SHAPE_PROXYTYPE:
            return decode_gimpact(context, reinterpret_cast<const btGImpactMeshShapeData&>(record),
                                  parameters.emplace<MeshParameters>(), error);
        default:
            return unknown_shape_kind(context, record, error);
    }
}

bool decode_parameters(const DecodeContext& context, const btCollisionShapeData& record, ShapeParameters& parameters,
                       std::string& error) {
    const auto& convex = reinterpret_cast<const btConvexInternalShapeData&>(record);
    switch (record.m_shapeType) {
        case BOX_SHAPE_PROXYTYPE:
        case BOX_2D_SHAPE_PROXYTYPE:
            parameters = decode_box(convex);
            return true;
        case SPHERE_SHAPE_PROXYTYPE:
            parameters = decode_sphere(context, convex);
            return true;
        case CYLINDER_SHAPE_PROXYTYPE: {
            CylinderParameters cylinder;
            const auto& data = reinterpret_cast<const btCylinderShapeData&>(record);
            if (!decode_axial_shape(context, data.m_upAxis, convex, true, cylinder, error)) return false;
            parameters = cylinder;
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            CapsuleParameters capsule;
            const auto& data = reinterpret_cast<const btCapsuleShapeData&>(record);
            if (!decode_axial_shape(context, data.m_upAxis, convex, false, capsule, error)) return false;
            parameters = capsule;
            return true;
        }
        case CONVEX_HULL_SHAPE_PROXYTYPE: {
            HullParameters hull;
            if (!decode_hull(context, reinterpret_cast<const btConvexHullShapeData&>(record), hull.points, error))
                return false;
            parameters = std::move(hull);
            return true;
        }
        case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
            MeshParameters mesh;
            const auto& data = reinterpret_cast<const btTriangleMeshShapeData&>(record);
            if (!decode_mesh(context, data.m_meshInterface, mesh, error)) return false;
            parameters = std::move(mesh);
            return true;
        }
        default:
            if (context.schema == DocumentSchema::physics_02)
                return decode_physics_02_parameters(context, record, parameters, error);
            return unknown_shape_kind(context, record, error);
    }
}

// The margin field of the record of a kind whose margin physics-02 carries.
float record_margin(const btCollisionShapeData& record) {
    switch (record.m_shapeType) {
        case TRIANGLE_MESH_SHAPE_PROXYTYPE:
            return reinterpret_cast<const btTriangleMeshShapeData&>(record).m_collisionMargin;
        case SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE:
            return reinterpret_cast<const btScaledTriangleMeshShapeData&>(record).m_trimeshShapeData.m_collisionMargin;
        case GIMPACT_SHAPE_PROXYTYPE:
            return reinterpret_cast<const btGImpactMeshShapeData&>(record).m_collisionMargin;
        case COMPOUND_SHAPE_PROXYTYPE:
            return reinterpret_cast<const btCompoundShapeData&>(record).m_collisionMargin;
        default:
            return reinterpret_cast<const btConvexInternalShapeData&>(record).m_collisionMargin;
    }
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// Whether Bullet's constructor, given these half extents, makes the record's
// margin and dimensions bit for bit; the writer builds such a shape through it.
template <typename BulletShape>
bool constructor_gives(const btVector3& half_extents, const btConvexInternalShapeData& record) {
    const BulletShape shape(half_extents);
    const btVector3& dimensions = shape.getImplicitShapeDimensions();
    for (int i = 0; i < 3; ++i)
        if (!same_bits(dimensions[i], record.m_implicitShapeDimensions.m_floats[i])) return false;
    return same_bits(shape.getMargin(), record.m_collisionMargin);
}

// A dimension with the margin folded back in: their sum in 32 bits where
// taking the margin off again gives the dimension back bit for bit, else
// their exact sum in double, which the writer narrows back to the dimension.
double with_margin(float dimension, float margin) {
    const float sum = dimension + margin;
    if (same_bits(sum - margin, dimension)) return sum;
    return static_cast<double>(dimension) + static_cast<double>(margin);
}

// A box's margin is folded into its dimensions, which the writer gives the
// record as they are when the document names the margin.
void decode_box_margin(const btConvexInternalShapeData& record, Shape& shape) {
    Vec3& extents = std::get<BoxParameters>(shape.parameters).extents;
    const btVector3 half_extents(extents.x * 0.5f, extents.y * 0.5f, extents.z * 0.5f);
    const bool made = static_cast<double>(extents.z) < FLAT_BOX_THICKNESS
                          ? constructor_gives<btBox2dShape>(half_extents, record)
                          : constructor_gives<btBoxShape>(half_extents, record);
    if (made) return;
    const float* dimensions = record.m_implicitShapeDimensions.m_floats;
    const float margin = record.m_collisionMargin;
    extents = {with_margin(dimensions[0], margin) * 2.0, with_margin(dimensions[1], margin) * 2.0,
               with_margin(dimensions[2], margin) * 2.0};
    shape.has_margin = true;
    shape.margin = margin;
}

// As a box's, with the cylinder's class for its axis.
void decode_cylinder_margin(const btConvexInternalShapeData& record, Shape& shape) {
    auto& cylinder = std::get<CylinderParameters>(shape.parameters);
    const float radius = static_cast<float>(cylinder.radius);
    const float half = static_cast<float>(cylinder.length) * 0.5f;
    bool made = false;
    if (cylinder.axis == Axis::x)
        made = constructor_gives<btCylinderShapeX>(btVector3(half, radius, radius), record);
    else if (cylinder.axis == Axis::z)
        made = constructor_gives<btCylinderShapeZ>(btVector3(radius, radius, half), record);
    else
        made = constructor_gives<btCylinderShape>(btVector3(radius, half, radius), record);
    if (made) return;
    const int up = static_cast<int>(cylinder.axis);
    const float* dimensions = record.m_implicitShapeDimensions.m_floats;
    const float margin = record.m_collisionMargin;
    cylinder.radius = with_margin(dimensions[up == 0 ? 1 : 0], margin);
    cylinder.length = with_margin(dimensions[up], margin) * 2.0;
    shape.has_margin = true;
    shape.margin = margin;
}

void decode_margin(const btCollisionShapeData& record, Shape& shape) {
    const ShapeType type = shape_type(shape);
    if (!carries_margin(type)) return;
    const auto& convex = reinterpret_cast<const btConvexInternalShapeData&>(record);
    if (type == ShapeType::box) return decode_box_margin(convex, shape);
    if (type == ShapeType::cylinder) return decode_cylinder_margin(convex, shape);
    shape.margin = record_margin(record);
    double default_margin = 0.0;
    if (fixed_default_margin(type, default_margin)) {
        shape.has_margin = shape.margin != default_margin;
        return;
    }
    // A sphere's and a capsule's margin is their radius but where set apart.
    const double radius = type == ShapeType::sphere ? std::get<SphereParameters>(shape.parameters).radius
                                                    : std::get<CapsuleParameters>(shape.parameters).radius;
    shape.has_margin = !same_bits(static_cast<float>(shape.margin), static_cast<float>(radius));
}

// The local scaling field of the record of a kind whose scaling physics-02 carries.
const btVector3FloatData& record_scaling(const btCollisionShapeData& record) {
    switch (record.m_shapeType) {
        case TRIANGLE_MESH_SHAPE_PROXYTYPE:
            return reinterpret_cast<const btTriangleMeshShapeData&>(record).m_meshInterface.m_scaling;
        case SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE:
            return reinterpret_cast<const btScaledTriangleMeshShapeData&>(record).m_localScaling;
        case GIMPACT_SHAPE_PROXYTYPE:
            return reinterpret_cast<const btGImpactMeshShapeData&>(record).m_localScaling;
        case STATIC_PLANE_PROXYTYPE:
            return reinterpret_cast<const btStaticPlaneShapeData&>(record).m_localScaling;
        default:
            return reinterpret_cast<const btConvexInternalShapeData&>(record).m_localScaling;
    }
}

// The scaling beside the sizes as Bullet holds them.
void decode_scaling(const btCollisionShapeData& record, Shape& shape) {
    if (!carries_scaling(shape_type(shape))) return;
    shape.scaling = to_vec3(record_scaling(record));
    shape.has_scaling = !same_vector(shape.scaling, Vec3{1.0, 1.0, 1.0});
}

// What physics-02 holds of a record beside its kind's parameters.
void decode_shape_settings(const btCollisionShapeData& record, Shape& shape) {
    decode_margin(record, shape);
    decode_scaling(record, shape);
}

// Compounds of physics-02, children in the record's order. Work stays linear
// in the data: a compound may appear once in a body's tree, where leaves may
// be shared.
struct CompoundDecoding {
    const DecodeContext& context;
    std::string& error;
    std::unordered_set<const btCollisionShapeData*> compounds;
};

bool decode_tree(CompoundDecoding& decoding, const btCollisionShapeData& record, Shape& shape, int depth);

bool decode_compound(CompoundDecoding& decoding, const btCompoundShapeData& record, Shape& shape, int depth) {
    const DecodeContext& context = decoding.context;
    const char* name = context.name.c_str();
    if (depth > MAX_COMPOUND_DEPTH)
        return fail(decoding.error, format_text("Body %s (#%d) compound shapes nested deeper than %d are not supported",
                                                name, context.index, MAX_COMPOUND_DEPTH));
    if (!decoding.compounds.insert(&record.m_collisionShapeData).second)
        return fail(decoding.error,
                    format_text("Body %s (#%d) compound shape holds one compound twice", name, context.index));
    const std::size_t count = non_negative(record.m_numChildShapes);
    const auto* children = count == 0 ? nullptr
                                      : find_records<btCompoundShapeChildData>(context.blocks, record.m_childShapePtr,
                                                                               "btCompoundShapeChildData", count);
    if (count != 0 && !children)
        return fail(decoding.error, format_text("Body %s (#%d) compound shape has more children than its array holds",
                                                name, context.index));
    shape.parameters.emplace<CompoundParameters>();
    shape.children.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const btCollisionShapeData* child_shape = find_shape_record(context.blocks, children[i].m_childShape);
        if (!child_shape)
            return fail(decoding.error,
                        format_text("Body %s (#%d) compound shape has no child shape", name, context.index));
        shape.children[i].transform = to_scene_transform(read_bt_transform(children[i].m_transform));
        if (!decode_tree(decoding, *child_shape, shape.children[i].shape, depth)) return false;
    }
    return true;
}

bool decode_tree(CompoundDecoding& decoding, const btCollisionShapeData& record, Shape& shape, int depth) {
    const bool decoded =
        record.m_shapeType != COMPOUND_SHAPE_PROXYTYPE
            ? decode_parameters(decoding.context, record, shape.parameters, decoding.error)
            : decode_compound(decoding, reinterpret_cast<const btCompoundShapeData&>(record), shape, depth + 1);
    if (decoded) decode_shape_settings(record, shape);
    return decoded;
}

// A compound of one child that is no compound is a shape with a transform,
// as physics-01 has it.
bool is_placed_shape(const DecodeContext& context, const btCollisionShapeData* record) {
    if (record->m_shapeType != COMPOUND_SHAPE_PROXYTYPE) return true;
    const auto& compound = *reinterpret_cast<const btCompoundShapeData*>(record);
    if (compound.m_numChildShapes != 1) return false;
    const auto* child =
        find_records<btCompoundShapeChildData>(context.blocks, compound.m_childShapePtr, "btCompoundShapeChildData", 1);
    const btCollisionShapeData* child_shape = child ? find_shape_record(context.blocks, child->m_childShape) : nullptr;
    return child_shape && child_shape->m_shapeType != COMPOUND_SHAPE_PROXYTYPE;
}

}  // namespace

const btCollisionShapeData* find_shape_record(const LoaderBlocks& blocks, const void* pointer) {
    const LoaderBlock* block = find_block(blocks, pointer);
    if (!block || block->type.empty() || block->size < sizeof(btCollisionShapeData)) return nullptr;
    const auto* record = static_cast<const btCollisionShapeData*>(block->data);
    for (const ShapeRecord& known : SHAPE_RECORDS)
        if (known.shape_type == record->m_shapeType)
            return block->type == known.type && block->size >= known.size ? record : nullptr;
    return record;
}

bool decode_shape(const DecodeContext& context, const btCollisionShapeData* record, Shape& shape, std::string& error) {
    if (context.schema == DocumentSchema::physics_02 && !is_placed_shape(context, record)) {
        CompoundDecoding decoding{context, error, {}};
        return decode_tree(decoding, *record, shape, 0);
    }
    btTransform placement = btTransform::getIdentity();
    if (!unwrap_compounds(context, record, placement, error)) return false;
    shape.transform = to_scene_transform(placement);
    if (!decode_parameters(context, *record, shape.parameters, error)) return false;
    if (context.schema == DocumentSchema::physics_02) decode_shape_settings(*record, shape);
    return true;
}

// Bullet keeps the local scaling folded into these dimensions already. Under
// a scaling that differs across the axis the radius is the one Bullet's
// getRadius reports: a capsule's lies along (up + 2) mod 3, btCylinderShapeX's
// along y, the y and z cylinders' along x.
bool decode_axial_shape(const DecodeContext& context, int up_axis, const btConvexInternalShapeData& record,
                        bool cylinder, AxialParameters& parameters, std::string& error) {
    // Checked before use, because up_axis indexes the dimensions and is cast to Axis below.
    if (up_axis < 0 || up_axis > 2)
        return fail(error,
                    format_text("Unknown capsule shape axis for body %s (#%d)", context.name.c_str(), context.index));
    parameters.axis = static_cast<Axis>(up_axis);
    const float* dimensions = record.m_implicitShapeDimensions.m_floats;
    // For up axes 0, 1 and 2 a cylinder takes its radius from 1, 0 and 0, a capsule from 2, 0 and
    // 1.
    const int radius_axis = cylinder ? (up_axis == 0 ? 1 : 0) : (up_axis + 2) % 3;
    float radius = dimensions[radius_axis];
    float half_length = dimensions[up_axis];
    if (cylinder) {
        // Cylinder dimensions are stored less the margin: 0.46 and 0.96 with a margin of 0.04 give
        // a radius of 0.5 and a length of 2.0.
        radius += record.m_collisionMargin;
        half_length += record.m_collisionMargin;
    }
    parameters.radius = radius;
    // For a capsule this is the distance between the centres of its two caps, not its whole
    // height.
    parameters.length = half_length * 2.0f;
    return true;
}

namespace {

// physics-01 holds hull points and mesh vertices scaled; physics-02 keeps them
// as Bullet does, unscaled, and the scaling beside them.
const btVector3FloatData& applied_scaling(const DecodeContext& context, const btVector3FloatData& scaling) {
    static const btVector3FloatData UNIT = {{1.0f, 1.0f, 1.0f, 0.0f}};
    return context.schema == DocumentSchema::physics_02 ? UNIT : scaling;
}

}  // namespace

// Single-precision points are scaled in 32 bits, double ones in doubles, as
// the Bullet that wrote them scales them.
template <typename Point>
void append_scaled(const Point* points, std::size_t count, const btVector3FloatData& scaling,
                   std::vector<Vec3>& scaled) {
    using Scalar = std::remove_cv_t<std::remove_reference_t<decltype(points[0].m_floats[0])>>;
    const float* factor = scaling.m_floats;
    // Points go after those already in the vector, which decode_mesh relies on when it calls this
    // for one part after another.
    scaled.reserve(scaled.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* point = points[i].m_floats;
        // Casting the factor to the points' own type sets the precision of the product; a float
        // result is widened only after it has been rounded.
        scaled.push_back({point[0] * Scalar(factor[0]), point[1] * Scalar(factor[1]), point[2] * Scalar(factor[2])});
    }
}

bool decode_hull(const DecodeContext& context, const btConvexHullShapeData& record, std::vector<Vec3>& points,
                 std::string& error) {
    const char* name = context.name.c_str();
    const int count = std::max(record.m_numUnscaledPoints, 0);
    if (count == 0) return true;
    const bool single = is_block(context.blocks, record.m_unscaledPointsFloatPtr);
    if (!single && !is_block(context.blocks, record.m_unscaledPointsDoublePtr))
        return fail(error, format_text("No points in hull shape %s (#%d)", name, context.index));
    const auto size = static_cast<std::size_t>(count);
    const btVector3FloatData& scaling = applied_scaling(context, record.m_convexInternalShapeData.m_localScaling);
    if (single) {
        if (const auto* array = find_records<btVector3FloatData>(context.blocks, record.m_unscaledPointsFloatPtr,
                                                                 "btVector3FloatData", size)) {
            append_scaled(array, size, scaling, points);
            return true;
        }
    } else if (const auto* array = find_records<btVector3DoubleData>(
                   context.blocks, record.m_unscaledPointsDoublePtr, "btVector3DoubleData", size)) {
        append_scaled(array, size, scaling, points);
        return true;
    }
    return fail(error,
                format_text("Hull shape %s (#%d) has more points than its point array holds", name, context.index));
}

// A part's vertices of either precision, scaled.
bool append_vertices(const LoaderBlocks& blocks, const btMeshPartData& part, const btVector3FloatData& scaling,
                     std::vector<Vec3>& vertices) {
    const std::size_t count = non_negative(part.m_numVertices);
    if (is_block(blocks, part.m_vertices3f)) {
        const auto* array = find_records<btVector3FloatData>(blocks, part.m_vertices3f, "btVector3FloatData", count);
        if (!array) return false;
        append_scaled(array, count, scaling, vertices);
        return true;
    }
    // Needs no block test of its own: decode_mesh has already refused parts where neither vertex
    // pointer names a block.
    const auto* array = find_records<btVector3DoubleData>(blocks, part.m_vertices3d, "btVector3DoubleData", count);
    if (!array) return false;
    append_scaled(array, count, scaling, vertices);
    return true;
}

bool decode_mesh(const DecodeContext& context, const btStridingMeshInterfaceData& record, MeshParameters& mesh,
                 std::string& error) {
    const char* name = context.name.c_str();
    const std::size_t part_count = non_negative(record.m_numMeshParts);
    if (part_count == 0) return true;
    if (!is_block(context.blocks, record.m_meshPartsPtr))
        return fail(error, format_text("No parts in mesh shape %s (#%d)", name, context.index));
    const auto* parts =
        find_records<btMeshPartData>(context.blocks, record.m_meshPartsPtr, "btMeshPartData", part_count);
    if (!parts)
        return fail(error,
                    format_text("Mesh shape %s (#%d) has more parts than its part array holds", name, context.index));
    std::unordered_set<const void*> arrays;
    for (std::size_t i = 0; i < part_count; ++i) {
        const btMeshPartData& part = parts[i];
        if (!has_own_arrays(context.blocks, part, arrays))
            return fail(error, format_text("Mesh shape %s (#%d) parts share an array", name, context.index));
        if (!is_block(context.blocks, part.m_vertices3f) && !is_block(context.blocks, part.m_vertices3d))
            return fail(error, format_text("No vertices in mesh shape %s (#%d)", name, context.index));
        const auto first_vertex = static_cast<std::uint32_t>(mesh.vertices.size());
        if (!append_vertices(context.blocks, part, applied_scaling(context, record.m_scaling), mesh.vertices))
            return fail(error, format_text("Mesh shape %s (#%d) has more vertices than its vertex array holds", name,
                                           context.index));
        if (!append_indices(context.blocks, part, first_vertex, mesh.indices))
            return fail(error, format_text("Mesh shape %s (#%d) has more triangles than its index array holds", name,
                                           context.index));
    }
    return true;
}

}  // namespace morvex

#include "bullet_reading/shape_decoding.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "bullet_reading/serialized_transform.h"
#include "scene/failure.h"
#include "scene/format_text.h"

namespace morvex {
namespace {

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
        if (compound.m_numChildShapes != 1)
            return fail(error, format_text("Body %s (#%d) compound shape with %d elements (!= 1) is not supported",
                                           name, context.index, compound.m_numChildShapes));
        const btCompoundShapeChildData* child = compound.m_childShapePtr;
        if (!is_block(context.blocks, child) || !is_block(context.blocks, child->m_childShape))
            return fail(error, format_text("Body %s (#%d) compound shape has no child shape", name, context.index));
        placement = placement * read_bt_transform(child->m_transform);
        record = child->m_childShape;
    }
    return true;
}

// Bullet keeps the local scaling folded into a box's dimensions already.
BoxParameters decode_box(const btConvexInternalShapeData& record) {
    const float* dimensions = record.m_implicitShapeDimensions.m_floats;
    const float margin = record.m_collisionMargin;
    return {{(dimensions[0] + margin) * 2.0f, (dimensions[1] + margin) * 2.0f, (dimensions[2] + margin) * 2.0f}};
}

SphereParameters decode_sphere(const btConvexInternalShapeData& record) {
    return {record.m_implicitShapeDimensions.m_floats[0] * record.m_localScaling.m_floats[0]};
}

// Bullet writes unsigned 16-bit indices into these signed fields.
std::uint32_t widen_index(short value) { return static_cast<std::uint16_t>(value); }

// Bullet has been seen to leave m_3indices8 uninitialised beside a real index
// array, so it counts only when no other array is there.
void append_indices(const LoaderBlocks& blocks, const btMeshPartData& part, std::uint32_t first_vertex,
                    std::vector<std::uint32_t>& indices) {
    const int triangles = std::max(part.m_numTriangles, 0);
    const std::size_t values = 3 * static_cast<std::size_t>(triangles);
    if (is_block(blocks, part.m_3indices16)) {
        for (int triangle = 0; triangle < triangles; ++triangle)
            for (short value : part.m_3indices16[triangle].m_values)
                indices.push_back(first_vertex + widen_index(value));
    } else if (is_block(blocks, part.m_indices32)) {
        for (std::size_t i = 0; i < values; ++i)
            indices.push_back(first_vertex + static_cast<std::uint32_t>(part.m_indices32[i].m_value));
    } else if (is_block(blocks, part.m_indices16)) {
        for (std::size_t i = 0; i < values; ++i)
            indices.push_back(first_vertex + widen_index(part.m_indices16[i].m_value));
    } else if (is_block(blocks, part.m_3indices8)) {
        for (int triangle = 0; triangle < triangles; ++triangle)
            for (unsigned char value : part.m_3indices8[triangle].m_values) indices.push_back(first_vertex + value);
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
            parameters = decode_sphere(convex);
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
            return fail(error,
                        format_text("Unknown type 0x%x for shape %s (#%d)", static_cast<unsigned>(record.m_shapeType),
                                    context.name.c_str(), context.index));
    }
}

}  // namespace

bool decode_shape(const DecodeContext& context, const btCollisionShapeData* record, Shape& shape, std::string& error) {
    btTransform placement = btTransform::getIdentity();
    if (!unwrap_compounds(context, record, placement, error)) return false;
    shape.transform = to_scene_transform(placement);
    return decode_parameters(context, *record, shape.parameters, error);
}

// Bullet keeps the local scaling folded into these dimensions already. Under
// a scaling that differs across the axis the radius is the one Bullet's
// getRadius reports: a capsule's lies along (up + 2) mod 3, btCylinderShapeX's
// along y, the y and z cylinders' along x.
bool decode_axial_shape(const DecodeContext& context, int up_axis, const btConvexInternalShapeData& record,
                        bool cylinder, AxialParameters& parameters, std::string& error) {
    if (up_axis < 0 || up_axis > 2)
        return fail(error,
                    format_text("Unknown capsule shape axis for body %s (#%d)", context.name.c_str(), context.index));
    parameters.axis = static_cast<Axis>(up_axis);
    const float* dimensions = record.m_implicitShapeDimensions.m_floats;
    const int radius_axis = cylinder ? (up_axis == 0 ? 1 : 0) : (up_axis + 2) % 3;
    parameters.radius = dimensions[radius_axis];
    parameters.length = dimensions[up_axis];
    if (cylinder) {
        parameters.radius += record.m_collisionMargin;
        parameters.length += record.m_collisionMargin;
    }
    parameters.length *= 2.0f;
    return true;
}

bool decode_hull(const DecodeContext& context, const btConvexHullShapeData& record, std::vector<Vec3>& points,
                 std::string& error) {
    const char* name = context.name.c_str();
    // Tested, never followed: a double array is refused whether the loader
    // resolved it or not.
    if (record.m_unscaledPointsDoublePtr)
        return fail(error,
                    format_text("Double-precision hull shape for body %s (#%d) is not supported", name, context.index));
    const int count = std::max(record.m_numUnscaledPoints, 0);
    if (count > 0 && !is_block(context.blocks, record.m_unscaledPointsFloatPtr))
        return fail(error, format_text("No points in hull shape %s (#%d)", name, context.index));
    const float* scaling = record.m_convexInternalShapeData.m_localScaling.m_floats;
    points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float* point = record.m_unscaledPointsFloatPtr[i].m_floats;
        points.push_back({point[0] * scaling[0], point[1] * scaling[1], point[2] * scaling[2]});
    }
    return true;
}

bool decode_mesh(const DecodeContext& context, const btStridingMeshInterfaceData& record, MeshParameters& mesh,
                 std::string& error) {
    const char* name = context.name.c_str();
    const int part_count = std::max(record.m_numMeshParts, 0);
    if (part_count > 0 && !is_block(context.blocks, record.m_meshPartsPtr))
        return fail(error, format_text("No parts in mesh shape %s (#%d)", name, context.index));
    const float* scaling = record.m_scaling.m_floats;
    for (int i = 0; i < part_count; ++i) {
        const btMeshPartData& part = record.m_meshPartsPtr[i];
        if (part.m_vertices3d)
            return fail(error, format_text("Double-precision mesh shape for body %s (#%d) is not supported", name,
                                           context.index));
        if (!is_block(context.blocks, part.m_vertices3f))
            return fail(error, format_text("No vertices in mesh shape %s (#%d)", name, context.index));
        const auto first_vertex = static_cast<std::uint32_t>(mesh.vertices.size());
        for (int v = 0; v < part.m_numVertices; ++v) {
            const float* vertex = part.m_vertices3f[v].m_floats;
            mesh.vertices.push_back({vertex[0] * scaling[0], vertex[1] * scaling[1], vertex[2] * scaling[2]});
        }
        append_indices(context.blocks, part, first_vertex, mesh.indices);
    }
    return true;
}

}  // namespace morvex

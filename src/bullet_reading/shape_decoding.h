// Serialized collision shape records -> the Shape of a body. Compounds of one
// child become the child's shape with a local placement; messages name the
// body that owns the shape.
#pragma once

#include <string>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "bullet_reading/decode_context.h"
#include "scene/scene.h"

namespace morvex {

// The record `pointer` leads to when it is a block holding the head all
// shape records share and, for a shape type the decoder reads, the record
// Bullet writes for that type; else null.
const btCollisionShapeData* find_shape_record(const LoaderBlocks& blocks, const void* pointer);

// The record must be one find_shape_record found. On failure returns false with the
// message in `error`.
bool decode_shape(const DecodeContext& context, const btCollisionShapeData* record, Shape& shape, std::string& error);

// Capsules and cylinders, `cylinder` for btCylinderShape and its X and Z
// forms; the margin is part of a cylinder's size only.
bool decode_axial_shape(const DecodeContext& context, int up_axis, const btConvexInternalShapeData& record,
                        bool cylinder, AxialParameters& parameters, std::string& error);

bool decode_hull(const DecodeContext& context, const btConvexHullShapeData& record, std::vector<Vec3>& points,
                 std::string& error);

// All mesh parts one after the other, the indices of each part shifted past
// the vertices of the parts before it.
bool decode_mesh(const DecodeContext& context, const btStridingMeshInterfaceData& record, MeshParameters& mesh,
                 std::string& error);

}  // namespace morvex

// The rigid bodies and 6-dof constraints of a parsed Bullet file -> a Scene,
// from records of either precision.
#pragma once

#include <string>

#include <btBulletDynamicsCommon.h>

#include "bullet_reading/decode_context.h"
#include "bullet_reading/file_records.h"
#include "scene/reading_report.h"
#include "scene/scene.h"

namespace morvex {

// Angular limits are radians in Bullet and degrees in the Scene: the float
// nearest to 180 / pi for single-precision records, the double for others.
constexpr float RADIANS_TO_DEGREES = 57.2957763671875f;
constexpr double RADIANS_TO_DEGREES_DOUBLE = 57.29577951308232;

// The own name of the record that is the data of `block`, or "unnamed-0x"
// and the old pointer the file gives its record when it has none, the same
// on every reading. A name pointer that is no block of bytes reads as the
// empty name; the name ends at a zero byte or at the end of its block.
std::string record_name(const LoaderBlocks& blocks, const LoaderBlock& block, const btRigidBodyFloatData& record);
std::string record_name(const LoaderBlocks& blocks, const LoaderBlock& block, const btRigidBodyDoubleData& record);
std::string record_name(const LoaderBlocks& blocks, const LoaderBlock& block, const btTypedConstraintData& record);

// On failure each returns false with the message in `error`.
bool decode_body(const DecodeContext& context, const btRigidBodyFloatData& record, Body& body, std::string& error);
bool decode_body(const DecodeContext& context, const btRigidBodyDoubleData& record, Body& body, std::string& error);
bool decode_constraint(const DecodeContext& context, const btGeneric6DofConstraintData& record, Constraint& constraint,
                       std::string& error);
bool decode_constraint(const DecodeContext& context, const btGeneric6DofConstraintDoubleData2& record,
                       Constraint& constraint, std::string& error);

// Every rigid body in file order, then every constraint; the first element of
// a name wins (physics-01) or a later one is renamed (physics-02). What is
// left out is counted in `report`.
bool decode_scene(const FileRecords& records, const CoordinateSystem& coordinate_system, const ReadingOptions& options,
                  Scene& scene, ReadingReport& report, std::string& error);

}  // namespace morvex

// A render mesh moved into another frame: a shape's triangles as its body's
// node holds them, for clients that draw and simulate a body from the mesh on
// its own node.
#pragma once

#include "gltf/shape_tessellation.h"

namespace morvex {

// Positions through the whole placement, normals through its basis, kept unit.
RenderMesh placed(const RenderMesh& mesh, const Transform& placement);

}  // namespace morvex

// Scene -> glTF 2.0 with KHR_implicit_shapes and KHR_physics_rigid_bodies:
// one node per body, its collider and render mesh, joints under the bodies
// they join, and in extras what glTF cannot hold exactly.
#pragma once

#include <string>

#include "gltf/glb_container.h"
#include "scene/scene.h"

namespace morvex {

// False with the message (raised as ValueError) for a scene glTF cannot hold,
// a NaN or infinite number among it ("PATH: not a finite number").
bool write_gltf(const Scene& scene, GltfParts& parts, std::string& error);

}  // namespace morvex

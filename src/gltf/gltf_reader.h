// glTF 2.0 with KHR_implicit_shapes and KHR_physics_rigid_bodies -> Scene:
// bodies from motions and colliders, their one shape each, 6-dof
// constraints from joints of per-axis limits. The extras the writer leaves
// restore what glTF cannot hold exactly, wherever the glTF data agrees.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "gltf/gltf_accessors.h"
#include "scene/reading_report.h"
#include "scene/scene.h"

namespace morvex {

// The kinds the report names.
constexpr const char* LEFT_OUT_TAPERED = "cones and tapered capsules";
constexpr const char* LEFT_OUT_PLANES = "planes";
constexpr const char* LEFT_OUT_UNEVEN_SCALE = "spheres scaled unevenly";
constexpr const char* LEFT_OUT_COLLIDERS = "bodies with several colliders";
constexpr const char* LEFT_OUT_NO_COLLIDER = "bodies without a collider";
constexpr const char* LEFT_OUT_MOVING_MESHES = "meshes on moving bodies";
constexpr const char* LEFT_OUT_TRIGGERS = "triggers";
constexpr const char* LEFT_OUT_FILTERS = "collision filters";
constexpr const char* LEFT_OUT_DRIVES = "joint drives";
constexpr const char* LEFT_OUT_LIMITS = "cone and distance limits";
constexpr const char* LEFT_OUT_OPEN_LIMITS = "limits open on one side or soft";
constexpr const char* LEFT_OUT_WORLD_JOINTS = "joints attached to the world";
constexpr const char* LEFT_OUT_JOINED_BODIES = "joints on bodies left out";
constexpr const char* MASS_FROM_VOLUME = "bodies given a mass from their volume";

// `data` is GLB or glTF JSON text; `given` holds, per buffers[] item, the
// bytes of a buffer whose uri is a file.
bool read_gltf(const unsigned char* data, std::size_t length, const std::vector<GivenBuffer>& given,
               const ReadingOptions& options, Scene& scene, ReadingReport& report, std::string& error);

}  // namespace morvex

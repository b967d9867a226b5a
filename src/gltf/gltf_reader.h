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
constexpr const char* LEFT_OUT_TAPERED = "tapered capsules and cylinders";
constexpr const char* LEFT_OUT_UNKNOWN_SHAPES = "shapes of unknown types";
constexpr const char* LEFT_OUT_MOVING_PLANES = "planes on moving bodies";
constexpr const char* LEFT_OUT_UNEVEN_SCALE = "spheres scaled unevenly";
constexpr const char* LEFT_OUT_NO_COLLIDER = "bodies without a collider";
constexpr const char* LEFT_OUT_MOVING_MESHES = "meshes on moving bodies";
constexpr const char* LEFT_OUT_FILTERS = "collision filters of systems other than bit-N";
constexpr const char* LEFT_OUT_DRIVES = "joint drives";
constexpr const char* LEFT_OUT_LIMITS = "cone and distance limits";
constexpr const char* LEFT_OUT_OPEN_LIMITS = "limits open on one side or soft";
constexpr const char* LEFT_OUT_WORLD_JOINTS = "joints attached to the world";
constexpr const char* LEFT_OUT_JOINED_BODIES = "joints on bodies left out";
constexpr const char* MASS_FROM_VOLUME = "bodies given a mass from their volume";
// Left out whatever the options: glTF disables them.
constexpr const char* LEFT_OUT_DISABLED = "bodies whose colliders a scale of zero disables";

// The bytes a document of a file may take, with the meshes read for it:
// 64 times the file's bytes (its buffers counted in) and 64 MB. A shared
// mesh is read once, but every body of it has its own copy in the document.
constexpr std::size_t DOCUMENT_LIMIT_FACTOR = 64;
constexpr std::size_t DOCUMENT_LIMIT_BASE = std::size_t(64) << 20;
std::size_t default_document_limit(std::size_t file_bytes);

// `data` is GLB or glTF JSON text; `given` holds, per buffers[] item, the
// bytes of a buffer whose uri is a file. A document that would take more
// than `document_limit` bytes is refused (ValueError); memory that runs out
// throws std::bad_alloc.
bool read_gltf(const unsigned char* data, std::size_t length, const std::vector<GivenBuffer>& given,
               const ReadingOptions& options, std::size_t document_limit, Scene& scene, ReadingReport& report,
               std::string& error);

// The same within the default limit of the data and the given buffers.
bool read_gltf(const unsigned char* data, std::size_t length, const std::vector<GivenBuffer>& given,
               const ReadingOptions& options, Scene& scene, ReadingReport& report, std::string& error);

}  // namespace morvex

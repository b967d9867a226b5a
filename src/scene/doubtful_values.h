// Values a scene may hold that Bullet takes but that are likely mistakes, as
// lines "JSON path: message" of the document's paths: a basis that is not
// orthonormal, a coordinate system whose directions are not three different
// axes, a box thin enough to be written as Bullet's 2D box (which Bullet's
// importer drops), a kinematic body with a mass (which Bullet's importer
// rebuilds as a dynamic body). A reader checks each entry as it reads it,
// while its values are at hand.
#pragma once

#include <string>
#include <vector>

#include "scene/scene.h"

namespace morvex {

// A box whose z extent is below this is written as Bullet's btBox2dShape.
constexpr double FLAT_BOX_THICKNESS = 0.0001;

// How far a basis may be off orthonormal: 32-bit floats of a rotation are
// off by a few 1e-7.
constexpr double ORTHONORMAL_TOLERANCE = 0.0001;

void find_doubtful_coordinate_system(const CoordinateSystem& system, std::vector<std::string>& lines);
void find_doubtful_body(const std::string& name, const Body& body, std::vector<std::string>& lines);
void find_doubtful_constraint(const std::string& name, const Constraint& constraint, std::vector<std::string>& lines);

}  // namespace morvex

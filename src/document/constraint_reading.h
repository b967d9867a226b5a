// Reads a physics-02 constraint: its kind, its bodies (one may be left out
// for the world), its frames or the world-space transform, its state and its
// kind's keys, each absent key Bullet's default.
#pragma once

#include "document/document_reader.h"
#include "scene/scene.h"

namespace morvex {

bool read_recorded_constraint(DocumentReader& reader, Constraint& constraint);

}  // namespace morvex

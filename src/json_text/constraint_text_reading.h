// A physics-02 constraint of JSON text -> the Scene's Constraint, with the
// checks, messages and paths of the Python document's reader.
#pragma once

#include "json_text/text_reader.h"
#include "scene/scene.h"

namespace morvex {

bool read_recorded_constraint(TextReader& reader, Constraint& constraint);

// physics-01's constraint keys, which a physics-02 constraint given by a
// world-space transform shares.
bool read_transform(TextReader& reader, Transform& transform);
bool read_limits(TextReader& reader, Limits& limits);

}  // namespace morvex

// Documents leave out a shape placement this close to the identity, and read
// it back as the exact identity.
#pragma once

#include "scene/scene.h"

namespace morvex {

bool is_near_identity(const Transform& transform);

}  // namespace morvex

// Scene -> Bullet binary, without the interpreter: builds the scene in a
// Bullet dynamics world whose gravity points down the scene's up axis, lets
// Bullet's serializer write it and appends the axis trailer.
#pragma once

#include <string>
#include <vector>

#include "scene/scene.h"

namespace morvex {

// On success `bytes` holds the serializer's buffer followed by the 16-byte
// axis trailer. On a scene that cannot be built it returns false with the
// message in `error` (raised as ValueError). Memory exhaustion throws
// std::bad_alloc; every Bullet object is released on every path.
bool write_bullet(const Scene& scene, std::vector<char>& bytes, std::string& error);

}  // namespace morvex

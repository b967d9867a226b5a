// Scene -> Bullet binary, without the interpreter: builds the scene in a
// Bullet dynamics world whose gravity points down the scene's up axis, lets
// Bullet's serializer write it and appends the axis trailer.
#pragma once

#include <string>
#include <vector>

#include "bullet_writing/byte_destination.h"
#include "scene/scene.h"

namespace morvex {

// On success the destination holds the serializer's file followed by the
// 16-byte axis trailer. The world is deleted before the destination is asked
// for its memory, and the chunks are freed as they are copied into it. On a
// scene that cannot be built, or that holds a NaN or infinite number ("PATH:
// not a finite number"), it returns false with the message in `error`
// (raised as ValueError) and never asks the destination. Memory exhaustion
// throws std::bad_alloc; every Bullet object is released on every path.
bool write_bullet(const Scene& scene, ByteDestination& destination, std::string& error);

// The same into a vector.
bool write_bullet(const Scene& scene, std::vector<char>& bytes, std::string& error);

}  // namespace morvex

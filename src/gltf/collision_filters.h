// Bullet's collision filter as KHR_physics_rigid_bodies' collision systems:
// each bit is the system "bit-N". Bullet lets two bodies meet when each one's
// group shares a bit with the other's mask; glTF when each one's systems are
// among those the other collides with. The two agree for groups of one bit.
#pragma once

#include <cstdint>
#include <string>

#include <simdjson.h>

namespace morvex {

// The collisionFilters entry of the group and mask; false, writing nothing,
// for a group that is not a single bit.
bool filter_of_bits(std::int32_t group, std::int32_t mask, std::string& filter);

// The group and mask of a filter entry; false for systems of other names.
bool bits_of_filter(simdjson::dom::element filter, std::int32_t& group, std::int32_t& mask);

}  // namespace morvex

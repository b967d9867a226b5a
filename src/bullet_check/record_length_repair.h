// Bullet 2.85 wrote collision objects with m_contactDamping and
// m_contactStiffness after m_rollingFriction, but its DNA describes them
// without those two members: every record that holds a collision object is
// longer than its DNA says, and the loader reads each member after
// m_rollingFriction from the wrong bytes (every body static, of mass 0).
#pragma once

#include <cstddef>
#include <vector>

namespace morvex {

// For data that shows exactly that fault — version 285, a collision object
// struct without those members, and every chunk of records that hold one
// longer by exactly their bytes — `repaired` receives the data with a DNA
// that describes the records as written, and the result is true. Data that
// fails to parse on the way is left to the check.
bool repair_record_lengths(const unsigned char* data, std::size_t length, std::vector<unsigned char>& repaired);

}  // namespace morvex

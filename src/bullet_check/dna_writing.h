// A DNA written back into bytes, as the loader reads it: to hand the loader
// data whose DNA was corrected.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bullet_check/bullet_dna.h"

namespace morvex {

// A DNA as plain lists, which a correction may extend.
struct EditableDna {
    std::vector<std::string> names;
    std::vector<std::string> types;
    std::vector<int> lengths;
    std::vector<std::vector<DnaField>> structs;  // per struct its members
    std::vector<int> struct_types;               // per struct its type
};

EditableDna editable_dna(const Dna& dna);

// The bytes from "SDNA" on, aligned as they would be at offset `start` of the
// data, in the data's byte order.
std::vector<unsigned char> write_dna(const EditableDna& dna, std::size_t start, bool big_endian);

}  // namespace morvex

// The DNA of Bullet data: the names, types, type lengths and structs that
// describe every record, read the way Bullet's loader reads them and refused
// where the loader would read past the section, index out of range, print, or
// recurse without end.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bullet_check/byte_range.h"

namespace morvex {

struct DnaName {
    std::string_view text;
    bool pointer;    // the loader's test: the name starts with '*'
    int array_size;  // the product of the loader's "[a][b]" dimensions, 1 without
};

struct DnaField {
    int type;
    int name;
};

struct DnaStruct {
    int type;
    std::size_t first_field;  // into Dna::fields
    std::size_t field_count;
};

struct Dna {
    std::vector<DnaName> names;
    std::vector<std::string_view> types;
    std::vector<int> lengths;  // per type
    std::vector<DnaStruct> structs;
    std::vector<DnaField> fields;
    std::vector<int> struct_of_type;  // per type, -1 for a type that is no struct
    std::unordered_map<std::string_view, int> type_named;
    std::vector<bool> holds_double_pointer;  // per struct: a "**" member, itself or in a member by value
    std::vector<bool> holds_double;          // per struct: a double, itself or in a member by value
    int pointer_size = 0;
};

// Reads the DNA that starts with "SDNA" at `begin` and must end by `end`
// (offsets into `data`). Alignment is that of the offsets, as the loader aligns
// addresses in a buffer that starts aligned. `pointer_size` is the header's.
bool read_dna(const ByteRange& data, std::size_t begin, std::size_t end, int pointer_size, Dna& dna);

// The bytes one field takes in a record, as the loader computes them.
long long field_size(const Dna& dna, const DnaField& field);

// The struct a member holds by value, or -1: the loader takes members of a
// type at or after the first struct's type that are no pointers for structs.
int member_struct(const Dna& dna, const DnaField& field);

// Where a record of struct `index` holds, from `base` on, the "**" members the
// loader resolves by walking what they point to: those of a single pointer,
// in the record itself or in its members by value.
void double_pointer_offsets(const Dna& dna, int index, std::size_t base, std::vector<std::size_t>& offsets);

// Where a record of struct `index` holds, from `base` on, a pointer: every
// pointer member and element of one, in the record itself or in its members
// by value.
void pointer_offsets(const Dna& dna, int index, std::size_t base, std::vector<std::size_t>& offsets);

// The struct of the type of this name, or -1.
int struct_named(const Dna& dna, std::string_view type);

}  // namespace morvex

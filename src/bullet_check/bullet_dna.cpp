#include "bullet_check/bullet_dna.h"

#include <cstring>

namespace morvex {
namespace {

// The loader copies member names into buffers of this size with the zero byte.
// It hashes a type name each time it looks a chunk's struct up by name: type
// names are as short, so that the look-up costs a bounded multiple of the
// chunk's bytes.
constexpr std::size_t MAX_NAME_LENGTH = 1023;
// A dimension larger than a record (at most 32767 bytes, a 16-bit length)
// cannot belong to a member with any bytes; the bound also keeps the loader's
// digit reading and its products of dimensions and lengths inside an int.
constexpr long long MAX_DIMENSION = 32767;
// Members by value nest this deep at most (Bullet's own go 5 deep); every
// level of nesting is a level of recursion in the loader.
constexpr int MAX_NESTING = 32;

// The loader converts and swaps members of the first types by their position
// in the type list, so the list must start with these, of these lengths.
struct BasicType {
    const char* name;
    int length;
};
constexpr BasicType BASIC_TYPES[] = {{"char", 1}, {"uchar", 1}, {"short", 2}, {"ushort", 2}, {"int", 4},
                                     {"long", 4}, {"ulong", 4}, {"float", 4}, {"double", 8}};

std::size_t align4(std::size_t offset) { return (offset + 3) & ~std::size_t(3); }

bool read_count(const ByteRange& section, std::size_t& offset, std::size_t& count) {
    std::int32_t value;
    if (!read_i32(section, offset, value) || value < 0) return false;
    count = static_cast<std::size_t>(value);
    offset += 4;
    return true;
}

bool read_tag(const ByteRange& section, std::size_t& offset, const char* tag) {
    if (!has_bytes(section, offset, tag, 4)) return false;
    offset += 4;
    return true;
}

bool read_text(const ByteRange& section, std::size_t& offset, std::string_view& text) {
    if (offset >= section.size) return false;
    const auto* start = section.data + offset;
    const auto* zero = static_cast<const unsigned char*>(std::memchr(start, 0, section.size - offset));
    if (!zero) return false;
    text = std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(zero - start));
    offset += text.size() + 1;
    return true;
}

// One dimension as the loader reads it: the digits after the '[' at `open` up
// to a ']' or the name's last character, which it never looks at. Any other
// character makes the loader print an error.
bool read_dimension(std::string_view name, std::size_t open, long long& value, std::size_t& stop) {
    value = 0;
    std::size_t i = open;
    while (++i < name.size() - 1) {
        const char c = name[i];
        if (c == ']') break;
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        if (value > MAX_DIMENSION) return false;
    }
    stop = i;
    return true;
}

bool read_array_size(std::string_view name, int& array_size) {
    array_size = 1;
    const std::size_t open = name.find('[');
    if (open == std::string_view::npos) return true;
    long long first, second = 1;
    std::size_t stop;
    if (!read_dimension(name, open, first, stop)) return false;
    const std::size_t second_open = name.find('[', stop);
    if (second_open != std::string_view::npos && !read_dimension(name, second_open, second, stop)) return false;
    if (first < 1 || second < 1) return false;
    array_size = static_cast<int>(first * second);
    return true;
}

// The loader tests both of the first two characters for '*' in some places
// and only the first in others; names where the two tests differ are refused,
// and so are empty names, whose second character is outside the name.
bool read_name(std::string_view text, DnaName& name) {
    if (text.empty() || text.size() > MAX_NAME_LENGTH) return false;
    name.text = text;
    name.pointer = text[0] == '*';
    if (!name.pointer && text.size() > 1 && text[1] == '*') return false;
    return read_array_size(text, name.array_size);
}

bool read_names(const ByteRange& section, std::size_t& offset, Dna& dna) {
    std::size_t count;
    if (!read_tag(section, offset, "SDNA") || !read_tag(section, offset, "NAME") || !read_count(section, offset, count))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view text;
        DnaName name;
        if (!read_text(section, offset, text) || !read_name(text, name)) return false;
        dna.names.push_back(name);
    }
    offset = align4(offset);
    return true;
}

bool read_types(const ByteRange& section, std::size_t& offset, Dna& dna) {
    std::size_t count;
    if (!read_tag(section, offset, "TYPE") || !read_count(section, offset, count)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view text;
        if (!read_text(section, offset, text) || text.size() > MAX_NAME_LENGTH) return false;
        if (!dna.type_named.emplace(text, static_cast<int>(i)).second) return false;
        dna.types.push_back(text);
    }
    offset = align4(offset);
    return true;
}

bool read_lengths(const ByteRange& section, std::size_t& offset, Dna& dna) {
    if (!read_tag(section, offset, "TLEN")) return false;
    for (std::size_t i = 0; i < dna.types.size(); ++i) {
        int length;
        if (!read_i16(section, offset, length) || length < 0) return false;
        dna.lengths.push_back(length);
        offset += 2;
    }
    if (dna.types.size() % 2) offset += 2;
    return true;
}

bool read_index(const ByteRange& section, std::size_t offset, std::size_t limit, int& index) {
    return read_i16(section, offset, index) && index >= 0 && static_cast<std::size_t>(index) < limit;
}

bool read_struct(const ByteRange& section, std::size_t& offset, Dna& dna) {
    DnaStruct record;
    int field_count;
    if (!read_index(section, offset, dna.types.size(), record.type) || !read_i16(section, offset + 2, field_count) ||
        field_count < 0)
        return false;
    offset += 4;
    record.first_field = dna.fields.size();
    record.field_count = static_cast<std::size_t>(field_count);
    for (int i = 0; i < field_count; ++i, offset += 4) {
        DnaField field;
        if (!read_index(section, offset, dna.types.size(), field.type) ||
            !read_index(section, offset + 2, dna.names.size(), field.name))
            return false;
        dna.fields.push_back(field);
    }
    if (dna.struct_of_type[record.type] != -1) return false;
    dna.struct_of_type[record.type] = static_cast<int>(dna.structs.size());
    dna.structs.push_back(record);
    return true;
}

bool read_structs(const ByteRange& section, std::size_t& offset, Dna& dna) {
    std::size_t count;
    if (!read_tag(section, offset, "STRC") || !read_count(section, offset, count)) return false;
    dna.struct_of_type.assign(dna.types.size(), -1);
    for (std::size_t i = 0; i < count; ++i)
        if (!read_struct(section, offset, dna)) return false;
    return true;
}

bool has_basic_types(const Dna& dna) {
    if (dna.types.size() < sizeof BASIC_TYPES / sizeof BASIC_TYPES[0]) return false;
    for (std::size_t i = 0; i < sizeof BASIC_TYPES / sizeof BASIC_TYPES[0]; ++i)
        if (dna.types[i] != BASIC_TYPES[i].name || dna.lengths[i] != BASIC_TYPES[i].length) return false;
    return true;
}

// The loader takes the pointer size from "ListBase", a struct of two pointers.
bool has_pointer_size(Dna& dna, int pointer_size) {
    const int list_base = struct_named(dna, "ListBase");
    if (list_base < 0 || dna.lengths[dna.structs[list_base].type] != 2 * pointer_size) return false;
    dna.pointer_size = pointer_size;
    return true;
}

// The loader recurses into a member it takes for a struct and finds none
// for a type that is no struct.
bool has_member_structs(const Dna& dna) {
    for (const DnaField& field : dna.fields)
        if (!dna.names[field.name].pointer && field.type >= dna.structs[0].type && dna.struct_of_type[field.type] < 0)
            return false;
    return true;
}

// Every struct is as long as its members and every member has some length,
// so each record takes bytes of its chunk and each member bytes of its
// record: converting a member, the loader searches the record's members for
// it, which is work bounded by the record's bytes only so.
bool has_consistent_lengths(const Dna& dna) {
    if (dna.structs.empty()) return false;
    for (const DnaStruct& record : dna.structs) {
        long long length = 0;
        for (std::size_t f = 0; f < record.field_count; ++f) {
            const long long size = field_size(dna, dna.fields[record.first_field + f]);
            if (size <= 0) return false;
            length += size;
        }
        if (length <= 0 || length != dna.lengths[record.type]) return false;
    }
    return true;
}

// How deep structs by value nest below `index` (1 for none), measured once per
// struct; a struct met again while it is being measured contains itself.
constexpr int MEASURING = -1;

bool measure_nesting(const Dna& dna, int index, int level, std::vector<int>& height) {
    if (height[index] == MEASURING || level > MAX_NESTING) return false;
    if (height[index] > 0) return level + height[index] - 1 <= MAX_NESTING;
    height[index] = MEASURING;
    int below = 0;
    const DnaStruct& record = dna.structs[index];
    for (std::size_t f = 0; f < record.field_count; ++f) {
        const int member = member_struct(dna, dna.fields[record.first_field + f]);
        if (member < 0) continue;
        if (!measure_nesting(dna, member, level + 1, height)) return false;
        if (height[member] > below) below = height[member];
    }
    height[index] = below + 1;
    return true;
}

bool has_bounded_nesting(const Dna& dna) {
    std::vector<int> height(dna.structs.size(), 0);
    for (std::size_t s = 0; s < dna.structs.size(); ++s)
        if (!measure_nesting(dna, static_cast<int>(s), 1, height)) return false;
    return true;
}

bool is_double_pointer(const DnaName& name) {
    return name.text.size() > 1 && name.text[0] == '*' && name.text[1] == '*';
}

bool is_double_value(const Dna& dna, const DnaField& field) {
    return !dna.names[field.name].pointer && dna.types[field.type] == "double";
}

// Whether a struct has a member `is_wanted` picks, itself or in a member by
// value. Measured after the nesting, so the recursion is shallow; each
// struct once.
bool find_member(const Dna& dna, int index, bool (*is_wanted)(const Dna&, const DnaField&),
                 std::vector<signed char>& known) {
    if (known[index] >= 0) return known[index];
    bool found = false;
    const DnaStruct& record = dna.structs[index];
    for (std::size_t f = 0; f < record.field_count && !found; ++f) {
        const DnaField& field = dna.fields[record.first_field + f];
        const int member = member_struct(dna, field);
        found = is_wanted(dna, field) || (member >= 0 && find_member(dna, member, is_wanted, known));
    }
    known[index] = found;
    return found;
}

std::vector<bool> mark_structs(const Dna& dna, bool (*is_wanted)(const Dna&, const DnaField&)) {
    std::vector<signed char> known(dna.structs.size(), -1);
    std::vector<bool> marks;
    for (std::size_t s = 0; s < dna.structs.size(); ++s)
        marks.push_back(find_member(dna, static_cast<int>(s), is_wanted, known));
    return marks;
}

bool is_double_pointer_field(const Dna& dna, const DnaField& field) { return is_double_pointer(dna.names[field.name]); }

// Calls visit(field, offset) for each field of a record of struct `index` that starts at `base`.
template <typename Visit>
void for_each_field(const Dna& dna, int index, std::size_t base, Visit visit) {
    const DnaStruct& record = dna.structs[index];
    std::size_t offset = base;
    for (std::size_t f = 0; f < record.field_count; ++f) {
        const DnaField& field = dna.fields[record.first_field + f];
        visit(field, offset);
        offset += static_cast<std::size_t>(field_size(dna, field));
    }
}

}  // namespace

int member_struct(const Dna& dna, const DnaField& field) {
    if (dna.names[field.name].pointer || field.type < dna.structs[0].type) return -1;
    return dna.struct_of_type[field.type];
}

long long field_size(const Dna& dna, const DnaField& field) {
    const DnaName& name = dna.names[field.name];
    const long long element = name.pointer ? dna.pointer_size : dna.lengths[field.type];
    return element * name.array_size;
}

void double_pointer_offsets(const Dna& dna, int index, std::size_t base, std::vector<std::size_t>& offsets) {
    for_each_field(dna, index, base, [&](const DnaField& field, std::size_t offset) {
        const DnaName& name = dna.names[field.name];
        const int member = member_struct(dna, field);
        if (is_double_pointer(name) && name.array_size == 1) {
            offsets.push_back(offset);
        } else if (member >= 0 && dna.holds_double_pointer[member]) {
            const auto length = static_cast<std::size_t>(dna.lengths[field.type]);
            for (int i = 0; i < name.array_size; ++i) double_pointer_offsets(dna, member, offset + i * length, offsets);
        }
    });
}

void pointer_offsets(const Dna& dna, int index, std::size_t base, std::vector<std::size_t>& offsets) {
    for_each_field(dna, index, base, [&](const DnaField& field, std::size_t offset) {
        const DnaName& name = dna.names[field.name];
        const int member = member_struct(dna, field);
        const auto element = static_cast<std::size_t>(field_size(dna, field) / name.array_size);
        for (int i = 0; i < name.array_size; ++i) {
            if (name.pointer)
                offsets.push_back(offset + i * element);
            else if (member >= 0)
                pointer_offsets(dna, member, offset + i * element, offsets);
        }
    });
}

int struct_named(const Dna& dna, std::string_view type) {
    const auto found = dna.type_named.find(type);
    return found == dna.type_named.end() ? -1 : dna.struct_of_type[found->second];
}

bool read_dna(const ByteRange& data, std::size_t begin, std::size_t end, int pointer_size, Dna& dna) {
    if (end > data.size) return false;
    const ByteRange section{data.data, end, data.big_endian};
    std::size_t offset = begin;
    if (!read_names(section, offset, dna) || !read_types(section, offset, dna) || !read_lengths(section, offset, dna) ||
        !read_structs(section, offset, dna))
        return false;
    if (!has_basic_types(dna) || !has_pointer_size(dna, pointer_size) || !has_consistent_lengths(dna) ||
        !has_member_structs(dna) || !has_bounded_nesting(dna))
        return false;
    dna.holds_double_pointer = mark_structs(dna, is_double_pointer_field);
    dna.holds_double = mark_structs(dna, is_double_value);
    return true;
}

}  // namespace morvex

#include "bullet_check/record_conversion.h"

#include <LinearMath/btSerializer.h>

#include <cstdint>

namespace morvex {
namespace {

static_assert(sizeof(void*) == 8, "the memory DNA read here is Bullet's 64-bit one");

// Bullet 2.76 wrote this DNA; the loader treats some of its records apart:
// it drops quantized tree nodes of this length and copies short indices bare.
constexpr int BROKEN_DNA_VERSION = 276;
constexpr int BROKEN_NODE_LENGTH = 20;

// Per converted record the loader adds an entry to a hash map (up to 48
// bytes with its growth) and one to a list per pointer member, besides the
// record: 3 times the record's length bounds those lists.
constexpr std::uint64_t RECORD_ENTRY_BYTES = 48;
constexpr std::uint64_t RECORD_BYTES_FACTOR = 3;
// Memory for converted records may exceed the chunk's own length this often.
constexpr std::uint64_t MAX_GROWTH = 32;

bool describes_alike(const Dna& file, const DnaStruct& file_struct, const Dna& memory, const DnaStruct& memory_struct) {
    if (file_struct.field_count != memory_struct.field_count ||
        file.lengths[file_struct.type] != memory.lengths[memory_struct.type])
        return false;
    for (std::size_t f = 0; f < file_struct.field_count; ++f) {
        const DnaField& a = file.fields[file_struct.first_field + f];
        const DnaField& b = memory.fields[memory_struct.first_field + f];
        if (file.types[a.type] != memory.types[b.type] || file.names[a.name].text != memory.names[b.name].text)
            return false;
    }
    return true;
}

bool has_pointer_to(const Dna& dna, const DnaStruct& record, int type) {
    for (std::size_t f = 0; f < record.field_count; ++f) {
        const DnaField& field = dna.fields[record.first_field + f];
        if (field.type == type && dna.names[field.name].pointer) return true;
    }
    return false;
}

// As the loader does: a struct is the same as the memory struct at its own
// position when members and length match, until it points to a struct that
// is not the same.
std::vector<bool> compare_structs(const Dna& file) {
    const Dna& memory = memory_dna();
    std::vector<bool> equal(file.structs.size(), false);
    std::vector<int> unequal;
    for (std::size_t s = 0; s < file.structs.size() && s < memory.structs.size(); ++s) {
        equal[s] = describes_alike(file, file.structs[s], memory, memory.structs[s]);
        if (!equal[s]) unequal.push_back(static_cast<int>(s));
    }
    while (!unequal.empty()) {
        const int type = file.structs[unequal.back()].type;
        unequal.pop_back();
        for (std::size_t s = 0; s < file.structs.size(); ++s)
            if (equal[s] && has_pointer_to(file, file.structs[s], type)) {
                equal[s] = false;
                unequal.push_back(static_cast<int>(s));
            }
    }
    return equal;
}

bool names_int(const Dna& dna) {
    for (const DnaName& name : dna.names)
        if (name.text == "int") return true;
    return false;
}

// The loader copies a record as it is when it is laid out as the memory
// struct at its own index, whatever that struct's name; older files put
// another struct of the same members there (2.82's capsule where 3.24 has its
// cylinder). The block holds the file's struct, which it is readable as when
// the memory struct of that name is laid out alike too; else it is bytes.
std::string_view copied_record_type(const Dna& file, int index) {
    const Dna& memory = memory_dna();
    const std::string_view type = file.types[file.structs[index].type];
    const int named = struct_named(memory, type);
    if (named < 0 || !describes_alike(file, file.structs[index], memory, memory.structs[named]))
        return std::string_view();
    return memory.types[memory.structs[named].type];
}

PlannedBlock bytes_block(std::size_t size) { return {true, std::string_view(), size}; }

// The range of each basic type the loader converts between; float and double
// hold every value of the others.
struct ValueRange {
    std::string_view type;
    double lowest;
    double highest;
};
constexpr double UNBOUNDED = 1e300;
constexpr ValueRange CONVERTED_RANGES[] = {
    {"char", -128.0, 127.0},           {"short", -32768.0, 32767.0},        {"ushort", 0.0, 65535.0},
    {"int", -2147483648.0, 2147483647.0}, {"long", -2147483648.0, 2147483647.0}, {"float", -UNBOUNDED, UNBOUNDED},
    {"double", -UNBOUNDED, UNBOUNDED}};

const ValueRange* converted_range(std::string_view type) {
    for (const ValueRange& range : CONVERTED_RANGES)
        if (range.type == type) return &range;
    return nullptr;
}

// The loader converts a member whose basic type differs in the file through
// a double and a C cast, undefined for a value outside the new type's range:
// only conversions that keep every value pass. Types it does not convert
// leave the member zero.
bool keeps_every_value(std::string_view file_type, std::string_view memory_type) {
    const ValueRange* from = converted_range(file_type);
    const ValueRange* to = converted_range(memory_type);
    return !from || !to || (from->lowest >= to->lowest && from->highest <= to->highest);
}

const DnaField* field_named(const Dna& dna, const DnaStruct& record, std::string_view name) {
    for (std::size_t f = 0; f < record.field_count; ++f) {
        const DnaField& field = dna.fields[record.first_field + f];
        if (dna.names[field.name].text == name) return &field;
    }
    return nullptr;
}

// Member by member as the loader converts a record: basic members matched by
// name, members by value by name and type, each converted the same way.
bool converts_every_value(const Dna& file, int file_struct, int memory_struct) {
    const Dna& memory = memory_dna();
    const DnaStruct& record = memory.structs[memory_struct];
    for (std::size_t m = 0; m < record.field_count; ++m) {
        const DnaField& member = memory.fields[record.first_field + m];
        const DnaName& name = memory.names[member.name];
        if (name.pointer) continue;
        const DnaField* source = field_named(file, file.structs[file_struct], name.text);
        if (!source) continue;
        const std::string_view memory_type = memory.types[member.type];
        const std::string_view file_type = file.types[source->type];
        const int nested = member_struct(memory, member);
        if (nested >= 0) {
            const int file_nested = member_struct(file, *source);
            if (file_type == memory_type && file_nested >= 0 && !converts_every_value(file, file_nested, nested))
                return false;
        } else if (file_type != memory_type && !keeps_every_value(file_type, memory_type)) {
            return false;
        }
    }
    return true;
}

// The "**" members of converted records are checked once all blocks are
// known (check_converted_pointer_lists).
bool plan_converted(const Dna& file, const Chunk& chunk, int memory_struct, PlannedBlock& block) {
    const Dna& memory = memory_dna();
    const DnaStruct& record = memory.structs[memory_struct];
    if (!converts_every_value(file, chunk.dna_index, memory_struct)) return false;
    const auto length = static_cast<std::uint64_t>(memory.lengths[record.type]);
    const auto count = static_cast<std::uint64_t>(chunk.count);
    if (count * (RECORD_BYTES_FACTOR * length + RECORD_ENTRY_BYTES) > MAX_GROWTH * chunk.length) return false;
    block = {true, memory.types[record.type], static_cast<std::size_t>(count * length), true};
    return true;
}

// The broken DNA's short indices, which the loader copies as bare shorts.
bool plan_short_indices(const Chunk& chunk, PlannedBlock& block) {
    const std::size_t size = 2 * static_cast<std::size_t>(chunk.count);
    if (size > chunk.length) return false;
    block = bytes_block(size);
    return true;
}

// The memory struct records of this type are converted into, or -1: "Link"
// records, and structs the memory DNA lacks, are copied as they are.
int conversion_target(std::string_view type) { return type == "Link" ? -1 : struct_named(memory_dna(), type); }

bool plan_records(const RecordConversion& conversion, const Chunk& chunk, PlannedBlock& block) {
    const Dna& file = conversion.file;
    if (static_cast<std::size_t>(chunk.dna_index) >= file.structs.size() || chunk.count < 0) return false;
    // The loader swaps the bytes of every basic type but double.
    if (conversion.big_endian && file.holds_double[chunk.dna_index]) return false;
    const DnaStruct& record = file.structs[chunk.dna_index];
    const int length = file.lengths[record.type];
    const std::string_view type = file.types[record.type];
    const bool equal = conversion.equal[chunk.dna_index];
    // Bullet writes a soft body's material pointers as an array of its
    // material struct, a record for each pointer. The loader neither swaps
    // nor reads such an array when it copies it as it is, but steps over its
    // count of records.
    const bool material_pointers = has_code(chunk, "ARAY") && type == "SoftBodyMaterialData";
    if (equal && material_pointers) {
        const auto pointer_size = static_cast<std::uint64_t>(file.pointer_size);
        if (static_cast<std::uint64_t>(chunk.count) * pointer_size > chunk.length) return false;
        block = bytes_block(chunk.length);
        return true;
    }
    // Converting, the loader reads a material record for each pointer, past
    // the chunk's end: those reads must stay inside the data.
    const auto records_end = static_cast<std::uint64_t>(chunk.count) * static_cast<std::uint64_t>(length);
    if (material_pointers ? records_end > conversion.data_size - chunk.body : records_end > chunk.length) return false;
    if (equal) {
        // The walk over "**" members, checked once all blocks are known,
        // reads whole pointers of the machine's size.
        if (file.holds_double_pointer[chunk.dna_index] && file.pointer_size != 8) return false;
        block = {true, copied_record_type(file, chunk.dna_index), chunk.length};
        return true;
    }
    if (conversion.broken_dna && type == "btQuantizedBvhNodeData" && length == BROKEN_NODE_LENGTH) {
        block = {false, std::string_view(), 0};
        return true;
    }
    if (conversion.broken_dna && type == "btShortIntIndexData") return plan_short_indices(chunk, block);
    const int memory_struct = conversion_target(type);
    if (memory_struct < 0) {
        block = bytes_block(chunk.length);
        return true;
    }
    return plan_converted(file, chunk, memory_struct, block);
}

}  // namespace

const Dna& memory_dna() {
    static const Dna dna = [] {
        Dna read;
        const ByteRange range{reinterpret_cast<const unsigned char*>(sBulletDNAstr64),
                              static_cast<std::size_t>(sBulletDNAlen64), false};
        if (!read_dna(range, 0, range.size, 8, read)) read = Dna();
        return read;
    }();
    return dna;
}

RecordConversion compare_dna(const Dna& file, const BulletHeader& header, std::size_t data_size) {
    return {file, compare_structs(file), header.version == BROKEN_DNA_VERSION && names_int(file), header.big_endian,
            data_size};
}

int converted_struct(const RecordConversion& conversion, const Chunk& chunk) {
    const Dna& file = conversion.file;
    if (chunk.dna_index < 0 || static_cast<std::size_t>(chunk.dna_index) >= file.structs.size() ||
        conversion.equal[chunk.dna_index])
        return -1;
    const std::string_view type = file.types[file.structs[chunk.dna_index].type];
    return conversion_target(type);
}

bool plan_block(const RecordConversion& conversion, const Chunk& chunk, PlannedBlock& block) {
    // The loader prints a line for each of these.
    if (conversion.broken_dna && has_code(chunk, "QBVH")) return false;
    if (chunk.dna_index >= 0) return plan_records(conversion, chunk, block);
    block = bytes_block(chunk.length);
    return true;
}

}  // namespace morvex

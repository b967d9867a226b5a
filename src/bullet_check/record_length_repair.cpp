/*
 * Rebuilds the DNA of data whose collision objects carry two members it leaves out, and copies the
 * records unchanged. The data is parsed first, then the structs that lack the members are marked
 * and their extra bytes are carried into the structs that hold them by value. The chunk lengths
 * must confirm these sums before any output is written. Places and growth run parallel to
 * dna.structs, and a place equal to a struct's field_count means that nothing is inserted there.
 */
#include "bullet_check/record_length_repair.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "bullet_check/bullet_chunks.h"
#include "bullet_check/bullet_dna.h"
#include "bullet_check/dna_writing.h"

namespace morvex {
namespace {

constexpr int FAULTY_VERSION = 285;
constexpr const char* COLLISION_OBJECTS[] = {"btCollisionObjectFloatData", "btCollisionObjectDoubleData"};
constexpr const char* MISSING_MEMBERS[] = {"m_contactDamping", "m_contactStiffness"};

// The result counts from the struct's first field, not from the start of dna.fields; field_count
// stands for a name that was not found.
std::size_t field_named(const Dna& dna, const DnaStruct& record, std::string_view name) {
    for (std::size_t f = 0; f < record.field_count; ++f)
        if (dna.names[dna.fields[record.first_field + f].name].text == name) return f;
    return record.field_count;
}

// Where the two members go in a struct that lacks them, or field_count: right
// after m_rollingFriction, which m_restitution follows in the faulty DNA.
std::size_t missing_members_place(const Dna& dna, const DnaStruct& record) {
    // One of the two members being present is enough to refuse the struct, as inserting both would
    // then describe one twice.
    for (const char* missing : MISSING_MEMBERS)
        if (field_named(dna, record, missing) != record.field_count) return record.field_count;
    const std::size_t rolling = field_named(dna, record, "m_rollingFriction");
    // This covers two cases at once: with 20 fields, an absent m_rollingFriction gives 21 and one
    // in last place gives 20, and neither has a field after it to compare.
    if (rolling + 1 >= record.field_count) return record.field_count;
    if (dna.names[dna.fields[record.first_field + rolling + 1].name].text != "m_restitution") return record.field_count;
    return rolling + 1;
}

// Per struct, the bytes its records hold beyond what the DNA says: the two
// members in each collision object it holds by value.
long long measure_growth(const Dna& dna, int index, const std::vector<long long>& own, std::vector<long long>& growth) {
    // A value of -1 marks a struct not yet measured, so each sum is worked out once and then
    // reused; own must be complete before the first call.
    if (growth[index] >= 0) return growth[index];
    long long total = own[index];
    const DnaStruct& record = dna.structs[index];
    for (std::size_t f = 0; f < record.field_count; ++f) {
        const DnaField& field = dna.fields[record.first_field + f];
        const int member = member_struct(dna, field);
        // Arrays count per element: a struct that holds 2 collision objects, each 8 bytes longer,
        // grows by 16.
        if (member >= 0) total += measure_growth(dna, member, own, growth) * dna.names[field.name].array_size;
    }
    growth[index] = total;
    return total;
}

// Looks at the first count chunks, those in front of the DNA. Chunks whose structs do not grow say
// nothing, a single mismatch refuses the data, and so does finding no chunk that could confirm the
// fault.
bool records_hold_the_members(const std::vector<Chunk>& chunks, std::size_t count, const Dna& dna,
                              const std::vector<long long>& growth) {
    bool found = false;
    for (std::size_t c = 0; c < count; ++c) {
        const Chunk& chunk = chunks[c];
        if (chunk.dna_index < 0 || static_cast<std::size_t>(chunk.dna_index) >= dna.structs.size()) continue;
        const long long extra = growth[chunk.dna_index];
        if (extra == 0) continue;
        const long long length = dna.lengths[dna.structs[chunk.dna_index].type];
        // With a DNA length of 100, 8 extra bytes and 3 records the chunk must be 324 bytes long;
        // 300 would mean records that already fit their DNA.
        if (chunk.count < 0 || static_cast<long long>(chunk.length) != chunk.count * (length + extra)) return false;
        found = true;
    }
    return found;
}

// Names are appended and never moved, so indices handed out earlier stay valid, and both collision
// object structs share one entry per name.
int name_index(EditableDna& dna, const char* name) {
    const auto found = std::find(dna.names.begin(), dna.names.end(), name);
    if (found != dna.names.end()) return static_cast<int>(found - dna.names.begin());
    dna.names.emplace_back(name);
    return static_cast<int>(dna.names.size() - 1);
}

EditableDna repaired_dna(const Dna& dna, const std::vector<std::size_t>& places, const std::vector<long long>& growth) {
    EditableDna repaired = editable_dna(dna);
    for (std::size_t s = 0; s < dna.structs.size(); ++s) {
        // A struct that merely holds a collision object also gets its new length here, although
        // its own field list stays as it is.
        repaired.lengths[dna.structs[s].type] += static_cast<int>(growth[s]);
        if (places[s] == dna.structs[s].field_count) continue;
        std::vector<DnaField>& fields = repaired.structs[s];
        // The new members take the type of m_rollingFriction, the field just before the place. The
        // place is at least 1 here, since it is one past that field.
        const int type = fields[places[s] - 1].type;
        const DnaField added[] = {{type, name_index(repaired, MISSING_MEMBERS[0])},
                                  {type, name_index(repaired, MISSING_MEMBERS[1])}};
        fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(places[s]), std::begin(added), std::end(added));
    }
    return repaired;
}

}  // namespace

// Each return of false comes before the first write to repaired, so the caller's vector is
// unchanged when nothing is repaired.
bool repair_record_lengths(const unsigned char* data, std::size_t length, std::vector<unsigned char>& repaired) {
    BulletHeader header;
    if (!read_bullet_header(data, length, header) || header.version != FAULTY_VERSION) return false;
    const ByteRange range{data, length, header.big_endian};
    std::vector<Chunk> chunks;
    DnaPlace place;
    if (!walk_chunks(range, header, chunks) || !find_dna(chunks, place) || !has_code(chunks[place.chunk], "DNA1"))
        return false;
    Dna dna;
    if (!read_dna(range, place.start, place.start + place.length, header.pointer_size, dna)) return false;
    std::vector<std::size_t> places(dna.structs.size());
    std::vector<long long> own(dna.structs.size(), 0);
    bool faulty = false;
    for (std::size_t s = 0; s < dna.structs.size(); ++s) {
        places[s] = dna.structs[s].field_count;
        const std::string_view type = dna.types[dna.structs[s].type];
        if (std::find(std::begin(COLLISION_OBJECTS), std::end(COLLISION_OBJECTS), type) == std::end(COLLISION_OBJECTS))
            continue;
        places[s] = missing_members_place(dna, dna.structs[s]);
        if (places[s] == dna.structs[s].field_count) continue;
        // Two members of the size of m_rollingFriction: 8 bytes when it takes 4, 16 when it takes
        // 8.
        own[s] = 2 * field_size(dna, dna.fields[dna.structs[s].first_field + places[s] - 1]);
        faulty = true;
    }
    if (!faulty) return false;
    std::vector<long long> growth(dna.structs.size(), -1);
    for (std::size_t s = 0; s < dna.structs.size(); ++s) measure_growth(dna, static_cast<int>(s), own, growth);
    if (!records_hold_the_members(chunks, place.chunk, dna, growth)) return false;
    const std::vector<unsigned char> dna_bytes =
        write_dna(repaired_dna(dna, places, growth), place.start, header.big_endian);
    const Chunk& dna_chunk = chunks[place.chunk];
    repaired.assign(data, data + place.start);
    const auto new_length = static_cast<std::uint32_t>(dna_bytes.size());
    // The chunk header still holds the old DNA length behind its 4-byte code. For 0x1234 the bytes
    // become 34 12 00 00 in little-endian data and 00 00 12 34 in big-endian data.
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t shift = 8 * (header.big_endian ? 3 - i : i);
        repaired[dna_chunk.offset + 4 + i] = static_cast<unsigned char>(new_length >> shift);
    }
    repaired.insert(repaired.end(), dna_bytes.begin(), dna_bytes.end());
    // The rest is taken from the end of the old DNA, as the new one may differ in length.
    repaired.insert(repaired.end(), data + place.start + place.length, data + length);
    return true;
}

}  // namespace morvex

#include "bullet_reading/native_records.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <LinearMath/btScalar.h>

#include "bullet_check/bullet_dna.h"
#include "bullet_check/record_conversion.h"

namespace morvex {
namespace {

// The alignment of the blocks Bullet's loader allocates, and more than any
// of Bullet's serialized structs needs.
constexpr std::size_t RECORD_ALIGNMENT = alignof(std::max_align_t);

// Where every constraint record's head holds its pointers: the bodies and
// the name. The decoder reads a head from any block listed as a constraint.
constexpr std::size_t HEAD_POINTERS[] = {0, 8, 16};

std::size_t aligned(std::size_t size) { return (size + RECORD_ALIGNMENT - 1) & ~(RECORD_ALIGNMENT - 1); }

bool is_constraint_chunk(const LoaderChunk& chunk) { return chunk.allocated && std::memcmp(chunk.code, "CONS", 4) == 0; }

// The pointers of a record type, as offsets into one record, and its length.
struct RecordPointers {
    std::size_t length = 0;
    std::vector<std::size_t> offsets;
};

const RecordPointers& pointers_of(std::string_view type, std::unordered_map<std::string_view, RecordPointers>& known) {
    const auto found = known.find(type);
    if (found != known.end()) return found->second;
    RecordPointers& pointers = known[type];
    const Dna& dna = memory_dna();
    const int index = struct_named(dna, type);
    if (index < 0) return pointers;
    pointers.length = static_cast<std::size_t>(dna.lengths[dna.structs[index].type]);
    pointer_offsets(dna, index, 0, pointers.offsets);
    return pointers;
}

// Whether the loader resolves a pointer at `offset` of the chunk's block.
bool is_resolved(const LoaderChunk& chunk, const RecordPointers& pointers, std::size_t offset) {
    if (offset >= chunk.resolved) return false;
    const std::size_t in_record = offset % pointers.length;
    for (std::size_t pointer : pointers.offsets)
        if (pointer == in_record) return true;
    return false;
}

// Bullet's loader resolves the pointers at the pointer members of a chunk's
// first `count` records; every other value stays as the file has it, which
// leads to no block however the decoder reads it. Read as written, such a
// value may be an old pointer a block is found by: these are the offsets of
// those the decoder reads as pointers.
struct StrayPointers {
    const unsigned char* records;
    const LoaderBlocks& blocks;
    std::vector<std::size_t>& found;

    void check(std::size_t offset) {
        std::uint64_t value;
        std::memcpy(&value, records + offset, sizeof value);
        if (find_position(blocks.addresses, value)) found.push_back(offset);
    }
};

void find_stray_pointers(const LoaderChunk& chunk, const RecordPointers& pointers, StrayPointers& stray) {
    if (pointers.length == 0) return;
    for (std::size_t record = chunk.resolved; record + pointers.length <= chunk.size; record += pointers.length)
        for (std::size_t offset : pointers.offsets) stray.check(record + offset);
    if (!is_constraint_chunk(chunk) || chunk.size < HEAD_POINTERS[2] + 8) return;
    for (std::size_t head : HEAD_POINTERS)
        if (!is_resolved(chunk, pointers, head)) stray.check(head);
}

// A value no block is found by, in place of the stray pointers.
std::uint64_t unresolved_pointer(const LoaderBlocks& blocks) {
    std::uint64_t value = 1;
    while (find_position(blocks.addresses, value)) ++value;
    return value;
}

// The list of the loader's that the chunk's block joins, or null.
std::vector<const LoaderBlock*>* list_of(FileRecords& records, const LoaderChunk& chunk) {
    if (!chunk.allocated) return nullptr;
    if (std::memcmp(chunk.code, "RBDY", 4) == 0) return &records.rigid_bodies;
    if (std::memcmp(chunk.code, "CONS", 4) == 0) return &records.constraints;
    if (std::memcmp(chunk.code, "COBJ", 4) == 0) return &records.collision_objects;
    if (std::memcmp(chunk.code, "DWLD", 4) == 0) return &records.dynamics_worlds;
    return nullptr;
}

void count_left_out_records(FileRecords& records, const LoaderChunk& chunk) {
    if (!chunk.allocated) return;
    if (std::memcmp(chunk.code, "SBDY", 4) == 0) ++records.soft_bodies;
    if (std::memcmp(chunk.code, "MBDY", 4) == 0) ++records.multibodies;
}

// The blocks, each found by its old pointer as the check indexed them, their
// data not yet placed.
void index_blocks(LoaderPlan& plan, LoaderBlocks& blocks) {
    blocks.blocks.reserve(plan.chunks.size());
    for (const LoaderChunk& chunk : plan.chunks) blocks.blocks.emplace_back(chunk, nullptr);
    blocks.addresses = std::move(plan.blocks_by_old_pointer);
}

// A block copied to its alignment, with its stray pointers at these offsets.
struct Copy {
    std::size_t block;
    std::size_t first_stray;  // into the offsets of all copies
};

}  // namespace

// Every member the decoder reads is in this build's records.
static_assert(BT_BULLET_VERSION >= 289, "RecordMembers' defaults are the members of Bullet 2.89 on");

void read_native_records(const unsigned char* data, LoaderPlan& plan, FileRecords& records) {
    LoaderBlocks& blocks = records.blocks;
    blocks.keyed_by_old_pointers = true;
    index_blocks(plan, blocks);
    std::unordered_map<std::string_view, RecordPointers> pointers;
    std::vector<std::size_t> strays;
    std::vector<Copy> copies;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < plan.chunks.size(); ++i) {
        const LoaderChunk& chunk = plan.chunks[i];
        const unsigned char* body = data + chunk.body;
        blocks.blocks[i].data = body;
        if (chunk.type.empty()) continue;  // bytes, as the loader leaves them in the data
        const std::size_t first_stray = strays.size();
        if (chunk.resolved < chunk.size || is_constraint_chunk(chunk)) {
            StrayPointers stray{body, blocks, strays};
            find_stray_pointers(chunk, pointers_of(chunk.type, pointers), stray);
        }
        if (reinterpret_cast<std::uintptr_t>(body) % RECORD_ALIGNMENT == 0 && strays.size() == first_stray) continue;
        copies.push_back({i, first_stray});
        copied += aligned(chunk.size);
    }
    // Aligned as any allocation of new[].
    if (copied != 0) records.aligned_copies.reset(new unsigned char[copied]);
    unsigned char* next_copy = records.aligned_copies.get();
    const std::uint64_t unresolved = strays.empty() ? 0 : unresolved_pointer(blocks);
    for (std::size_t c = 0; c < copies.size(); ++c) {
        LoaderBlock& block = blocks.blocks[copies[c].block];
        std::memcpy(next_copy, block.data, block.size);
        const std::size_t end = c + 1 < copies.size() ? copies[c + 1].first_stray : strays.size();
        for (std::size_t s = copies[c].first_stray; s < end; ++s)
            std::memcpy(next_copy + strays[s], &unresolved, sizeof unresolved);
        block.data = next_copy;
        next_copy += aligned(block.size);
    }
    for (std::size_t i = 0; i < plan.chunks.size(); ++i) {
        const LoaderChunk& chunk = plan.chunks[i];
        if (auto* list = list_of(records, chunk)) list->push_back(chunk.superseded ? nullptr : &blocks.blocks[i]);
        count_left_out_records(records, chunk);
    }
    records.version = plan.version;
    records.double_precision = plan.double_precision;
}

}  // namespace morvex

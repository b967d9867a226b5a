#include "bullet_reading/native_records.h"

#include <cstdint>
#include <cstring>

#include <LinearMath/btScalar.h>

namespace morvex {
namespace {

// The alignment of the blocks Bullet's loader allocates, and more than any
// of Bullet's serialized structs needs.
constexpr std::size_t RECORD_ALIGNMENT = alignof(std::max_align_t);

std::size_t aligned(std::size_t size) { return (size + RECORD_ALIGNMENT - 1) & ~(RECORD_ALIGNMENT - 1); }

bool lies_aligned(const unsigned char* data, const LoaderChunk& chunk) {
    return reinterpret_cast<std::uintptr_t>(data + chunk.body) % RECORD_ALIGNMENT == 0;
}

// Records need their alignment; bytes, as the loader leaves them in the data, do not.
bool needs_copy(const unsigned char* data, const LoaderChunk& chunk) {
    return !chunk.type.empty() && !lies_aligned(data, chunk);
}

// The list of the loader's that the chunk's block joins, or null.
std::vector<const LoaderBlock*>* list_of(FileRecords& records, const LoaderChunk& chunk) {
    if (!chunk.allocated) return nullptr;
    if (std::memcmp(chunk.code, "RBDY", 4) == 0) return &records.rigid_bodies;
    if (std::memcmp(chunk.code, "CONS", 4) == 0) return &records.constraints;
    if (std::memcmp(chunk.code, "DWLD", 4) == 0) return &records.dynamics_worlds;
    return nullptr;
}

void count_left_out_records(FileRecords& records, const LoaderChunk& chunk) {
    if (!chunk.allocated) return;
    if (std::memcmp(chunk.code, "SBDY", 4) == 0) ++records.soft_bodies;
    if (std::memcmp(chunk.code, "MBDY", 4) == 0) ++records.multibodies;
}

}  // namespace

// Every member the decoder reads is in this build's records.
static_assert(BT_BULLET_VERSION >= 289, "RecordMembers' defaults are the members of Bullet 2.89 on");

void read_native_records(const unsigned char* data, const LoaderPlan& plan, FileRecords& records) {
    std::size_t copied = 0;
    for (const LoaderChunk& chunk : plan.chunks)
        if (needs_copy(data, chunk)) copied += aligned(chunk.size);
    // Aligned as any allocation of new[].
    if (copied != 0) records.aligned_copies.reset(new unsigned char[copied]);
    unsigned char* next_copy = records.aligned_copies.get();
    LoaderBlocks& blocks = records.blocks;
    blocks.blocks.reserve(plan.chunks.size());
    reserve_keys(blocks.addresses, plan.chunks.size());
    for (const LoaderChunk& chunk : plan.chunks) {
        const unsigned char* block = data + chunk.body;
        if (needs_copy(data, chunk)) {
            std::memcpy(next_copy, block, chunk.size);
            block = next_copy;
            next_copy += aligned(chunk.size);
        }
        if (chunk.superseded) {
            blocks.blocks.emplace_back(chunk, block);
        } else {
            add_block(blocks, chunk.old_pointer, chunk, block);
        }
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

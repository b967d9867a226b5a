/*
 * Fills and searches both tables with one hash of the chunk's old pointer. The order of chunks,
 * and of the steps in add_chunk, matters because an entry can trigger the growth that splits
 * chains. Prefetching changes nothing in the tables, and has_short_chains judges them once the
 * chunks are added.
 */
#include "bullet_check/old_pointer_tables.h"

namespace morvex {

void reserve_chunks(OldPointerTables& tables, std::size_t chunks) {
    reserve_keyed(tables.chunks, chunks);
    reserve_keyed(tables.blocks, chunks);
}

bool add_chunk(OldPointerTables& tables, const Chunk& chunk, const PlannedBlock& block, KeyedEntry& block_entry) {
    // The records count before the block's own key, so the table may already have doubled when
    // that key is searched.
    if (block.converted) count_entries(tables.blocks, static_cast<std::size_t>(chunk.count));
    if (!block.made) return true;
    const std::uint32_t hash = loader_pointer_hash(chunk.old_pointer);
    // Chunks with a negative dna_index enter only the blocks table; a failure here leaves the
    // block unentered.
    if (chunk.dna_index >= 0 && !insert_key(tables.chunks, hash, chunk.old_pointer)) return false;
    return insert_key(tables.blocks, hash, chunk.old_pointer, block_entry);
}

void prefetch_buckets(const OldPointerTables& tables, const Chunk& chunk) {
    const std::uint32_t hash = loader_pointer_hash(chunk.old_pointer);
    prefetch_bucket(tables.chunks, hash);
    prefetch_bucket(tables.blocks, hash);
}

void prefetch_chains(const OldPointerTables& tables, const Chunk& chunk) {
    const std::uint32_t hash = loader_pointer_hash(chunk.old_pointer);
    prefetch_chain(tables.chunks, hash);
    prefetch_chain(tables.blocks, hash);
}

bool holds_block(const OldPointerTables& tables, std::uint64_t old_pointer) {
    return holds_key(tables.blocks, loader_pointer_hash(old_pointer), old_pointer);
}

bool has_short_chains(const OldPointerTables& tables) {
    return has_short_chains(tables.chunks) && has_short_chains(tables.blocks);
}

}  // namespace morvex

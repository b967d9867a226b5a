// The tables the loader builds over old pointers while it reads the chunks:
// one of the chunks of records (m_chunkPtrPtrMap) and one of every block it
// makes (mLibPointers), where it also enters each record it converts under
// that record's address in its own copy of the data. It searches them for
// every pointer member of every record.
#pragma once

#include "bullet_check/bullet_chunks.h"
#include "bullet_check/loader_hash_chains.h"
#include "bullet_check/record_conversion.h"

namespace morvex {

struct OldPointerTables {
    LoaderHashTable chunks;
    LoaderHashTable blocks;
};

// Room for the keys of this many chunks.
void reserve_chunks(OldPointerTables& tables, std::size_t chunks);

// One chunk the loader reads, in the loader's order, with the block planned
// for it; false when a chain gets too long on the way. `block_entry` is where
// a block the loader makes is entered in its table of blocks.
bool add_chunk(OldPointerTables& tables, const Chunk& chunk, const PlannedBlock& block, KeyedEntry& block_entry);

// Asks for the memory adding a chunk some chunks on will read: far ahead its
// buckets, nearer the chains in them.
void prefetch_buckets(const OldPointerTables& tables, const Chunk& chunk);
void prefetch_chains(const OldPointerTables& tables, const Chunk& chunk);

// Whether the loader enters a block under the old pointer.
bool holds_block(const OldPointerTables& tables, std::uint64_t old_pointer);

bool has_short_chains(const OldPointerTables& tables);

}  // namespace morvex

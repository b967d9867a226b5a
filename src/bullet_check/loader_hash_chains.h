// Bullet's btHashMap as the loader fills it, following only its chains. A key
// goes to the bucket of its hash masked by the table's capacity, a power of
// two that doubles when an entry finds the table full, and every insertion
// first walks the chain of its bucket for the key. Keys whose hashes share
// their low bits share one chain: filling and searching the table then takes
// time quadratic in its entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace morvex {

// btHashPtr on a machine of 8-byte pointers: Thomas Wang's hash of the sum
// of the pointer's two 32-bit halves.
std::uint32_t loader_pointer_hash(std::uint64_t pointer);
// btHashInt: Thomas Wang's hash.
std::uint32_t loader_int_hash(int value);
// btHashString: FNV-1a over the text's chars, signed as on the machine.
std::uint32_t loader_string_hash(std::string_view text);

// A keyed entry, all a search of its chain reads from it in one place.
struct LoaderHashEntry {
    std::uint64_t key;
    std::uint32_t hash;
    std::int32_t next;  // the older entry in its chain
};

struct LoaderHashTable {
    std::size_t capacity = 0;
    std::size_t entries = 0;          // those inserted by key and those only counted
    std::size_t insertions = 0;       // entries and insertions of keys already there
    std::vector<std::int32_t> heads;  // per bucket, the newest keyed entry of its chain
    std::vector<LoaderHashEntry> keyed;
    std::uint64_t walked = 0;  // chain entries the insertions' searches visited
};

// Room for this many keyed entries without moving them.
void reserve_keyed(LoaderHashTable& table, std::size_t keys);

// Inserts as the loader does: a key already there keeps its entry. False once
// a search walks a chain longer than the loader's chains may get, so that
// the simulation stays linear in the entries too.
bool insert_key(LoaderHashTable& table, std::uint32_t hash, std::uint64_t key);

// Where the insertion left the key: its entry among the keyed ones, in the
// order they came, and whether the key was there before.
struct KeyedEntry {
    std::size_t index = 0;
    bool known = false;
};
bool insert_key(LoaderHashTable& table, std::uint32_t hash, std::uint64_t key, KeyedEntry& entry);

// Asks for the memory an insertion of the hash will read first: its bucket,
// or, once that is at hand, the newest entry of its chain. Insertions of
// hashes known ahead then overlap their waits for memory.
void prefetch_bucket(const LoaderHashTable& table, std::uint32_t hash);
void prefetch_chain(const LoaderHashTable& table, std::uint32_t hash);

// Whether the key is in the table, searched apart from the loader's insertions.
bool holds_key(const LoaderHashTable& table, std::uint32_t hash, std::uint64_t key);

// Entries the loader adds under keys the data does not choose (addresses of
// its own buffer): they grow the table alike, and their chains are left out.
void count_entries(LoaderHashTable& table, std::size_t count);

// The longest chain of the table as it is.
std::size_t longest_chain(const LoaderHashTable& table);

// The insertions walked a small multiple of their number in all, and no chain
// of the full table is longer than a search may walk, so every later look-up
// is short too.
bool has_short_chains(const LoaderHashTable& table);

}  // namespace morvex

/*
 * Simulates the filling of the loader's hash map to measure how long its chains get, storing keys
 * and links but no values. insert_key walks the bucket's chain, then grows the table if it is full
 * and links the new entry in front; heads holds indices into keyed, and keyed holds the links.
 * Entries that are only counted raise the capacity without a place in keyed. Insertions must come
 * in the loader's order, since growth and chain lengths follow it, and has_short_chains judges the
 * table once it is filled.
 */
#include "bullet_check/loader_hash_chains.h"

namespace morvex {
namespace {

// Bullet's own files keep chains of 8 entries at most and walk 0.74 entries
// per insertion in tables of 100k bodies; small tables, where the walk does
// not matter, up to 1.7.
constexpr std::size_t MAX_CHAIN = 24;
constexpr std::uint64_t WALKED_PER_INSERTION = 4;
constexpr std::uint64_t WALKED_IN_ANY_TABLE = 64;
constexpr std::int32_t NONE = -1;

std::uint32_t wang_hash(std::uint32_t key) {
    key += ~(key << 15);
    key ^= key >> 10;
    key += key << 3;
    key ^= key >> 6;
    key += ~(key << 11);
    key ^= key >> 16;
    return key;
}

std::size_t bucket(const LoaderHashTable& table, std::uint32_t hash) {
    // The mask needs a nonzero power of two, so callers deal with an empty table first: at
    // capacity 8, hash 13 goes to bucket 5.
    return hash & static_cast<std::uint32_t>(table.capacity - 1);
}

// As btHashMap rebuilds its buckets at a new capacity: entries in the order
// they came, each put in front of its chain.
void grow(LoaderHashTable& table, std::size_t capacity) {
    table.capacity = capacity;
    table.heads.assign(capacity, NONE);
    // Going from the oldest entry to the newest leaves the newest at the head, the order plain
    // insertions give. At capacity 2, hashes 1 and 3 share bucket 1; at 4 they part.
    for (std::size_t entry = 0; entry < table.keyed.size(); ++entry) {
        std::int32_t& head = table.heads[bucket(table, table.keyed[entry].hash)];
        table.keyed[entry].next = head;
        head = static_cast<std::int32_t>(entry);
    }
}

// btAlignedObjectArray's growth: to 1, then to twice the entries it holds.
void make_room(LoaderHashTable& table, std::size_t entries) {
    // A bulk count may need several doublings but relinks once: capacity 4 and 9 entries give 16.
    std::size_t capacity = table.capacity;
    while (capacity < entries) capacity = capacity ? 2 * capacity : 1;
    if (capacity != table.capacity) grow(table, capacity);
}

}  // namespace

std::uint32_t loader_pointer_hash(std::uint64_t pointer) {
    // The sum wraps at 32 bits, and pointers of equal sums collide at every capacity: 0x100000002
    // and 0x200000001 both hash the number 3.
    return wang_hash(static_cast<std::uint32_t>(pointer) + static_cast<std::uint32_t>(pointer >> 32));
}

std::uint32_t loader_int_hash(int value) { return wang_hash(static_cast<std::uint32_t>(value)); }

std::uint32_t loader_string_hash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        // Where char is signed, a byte of 0x80 or more also flips the upper 24 bits: 0xE9 is mixed
        // in as 0xFFFFFFE9.
        hash ^= static_cast<std::uint32_t>(static_cast<int>(c));
        hash *= 16777619u;
    }
    return hash;
}

bool insert_key(LoaderHashTable& table, std::uint32_t hash, std::uint64_t key, KeyedEntry& entry) {
    ++table.insertions;
    if (table.capacity != 0) {
        std::size_t chain = 0;
        for (std::int32_t at = table.heads[bucket(table, hash)]; at != NONE; at = table.keyed[at].next) {
            ++table.walked;
            // The count is tested before the key, so a 25th entry fails the insertion even if it
            // holds the key. Nothing is added then, though the walk stays counted.
            if (++chain > MAX_CHAIN) return false;
            if (table.keyed[at].key == key) {
                entry = {static_cast<std::size_t>(at), true};
                return true;
            }
        }
    }
    make_room(table, ++table.entries);
    // Looked up only now, as make_room may have refilled heads and changed the mask. The new entry
    // must take the old head as its next before the head is overwritten.
    std::int32_t& head = table.heads[bucket(table, hash)];
    table.keyed.push_back({key, hash, head});
    head = static_cast<std::int32_t>(table.keyed.size() - 1);
    entry = {table.keyed.size() - 1, false};
    return true;
}

bool insert_key(LoaderHashTable& table, std::uint32_t hash, std::uint64_t key) {
    KeyedEntry entry;
    return insert_key(table, hash, key, entry);
}

void prefetch_bucket(const LoaderHashTable& table, std::uint32_t hash) {
    if (table.capacity != 0) __builtin_prefetch(&table.heads[bucket(table, hash)]);
}

void prefetch_chain(const LoaderHashTable& table, std::uint32_t hash) {
    if (table.capacity == 0) return;
    // This reads the bucket itself, so it waits for memory unless prefetch_bucket ran some time
    // before.
    const std::int32_t head = table.heads[bucket(table, hash)];
    if (head != NONE) __builtin_prefetch(&table.keyed[head]);
}

// As short as a search of the insertions, which keep chains short.
bool holds_key(const LoaderHashTable& table, std::uint32_t hash, std::uint64_t key) {
    if (table.capacity == 0) return false;
    for (std::int32_t at = table.heads[bucket(table, hash)]; at != NONE; at = table.keyed[at].next)
        if (table.keyed[at].key == key) return true;
    return false;
}

void reserve_keyed(LoaderHashTable& table, std::size_t keys) { table.keyed.reserve(keys); }

void count_entries(LoaderHashTable& table, std::size_t count) {
    table.entries += count;
    // Counted entries also raise the walk allowance in has_short_chains, though they walk nothing.
    table.insertions += count;
    make_room(table, table.entries);
}

std::size_t longest_chain(const LoaderHashTable& table) {
    std::vector<std::size_t> chains(table.capacity, 0);
    std::size_t longest = 0;
    for (const LoaderHashEntry& entry : table.keyed) {
        const std::size_t chain = ++chains[bucket(table, entry.hash)];
        if (chain > longest) longest = chain;
    }
    return longest;
}

bool has_short_chains(const LoaderHashTable& table) {
    // After 100 insertions the searches may have visited 464 entries. This cheap test comes first,
    // so a table over it is refused without longest_chain allocating a counter per bucket. The
    // second test is still needed: a chain of 24 accepts a new key and becomes 25 without
    // insert_key failing.
    return table.walked <= WALKED_IN_ANY_TABLE + WALKED_PER_INSERTION * table.insertions &&
           longest_chain(table) <= MAX_CHAIN;
}

}  // namespace morvex

// Positions in a list found by a nonzero 64-bit key: an old pointer the data
// chose, or the address of a block. Open addressing over a power-of-two array
// of slots, one allocation, at most three quarters full. Keys are mixed with
// a seed of the process before they pick their slot, so that keys the data
// chooses cannot crowd into one run of slots and make entering them quadratic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvex {

// Drawn once per process.
std::uint64_t pointer_index_seed();

struct PointerIndex {
    struct Slot {
        std::uint64_t key;  // 0: empty
        std::uint32_t position;
    };
    std::vector<Slot> slots;
    std::size_t keys = 0;
    std::uint64_t seed = pointer_index_seed();
};

// Room for `count` keys without growing.
void reserve_keys(PointerIndex& index, std::size_t count);

// The position entered for `key`. A new key is entered with `position` and
// `added` set; a known one keeps its slot, which the caller may overwrite.
std::uint32_t& enter_key(PointerIndex& index, std::uint64_t key, std::uint32_t position, bool& added);

// MurmurHash3's 64-bit finalizer of the seeded key: every bit of either
// moves every bit of the slot.
inline std::size_t first_slot(const PointerIndex& index, std::uint64_t key) {
    key ^= index.seed;
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ull;
    key ^= key >> 33;
    return static_cast<std::size_t>(key) & (index.slots.size() - 1);
}

// Asks for the memory of the slot a lookup of `key` starts at, ahead of it.
inline void prefetch_key(const PointerIndex& index, std::uint64_t key) {
    if (!index.slots.empty()) __builtin_prefetch(&index.slots[first_slot(index, key)]);
}

// Null when the key was never entered.
inline const std::uint32_t* find_position(const PointerIndex& index, std::uint64_t key) {
    if (index.slots.empty() || key == 0) return nullptr;
    const std::size_t mask = index.slots.size() - 1;
    for (std::size_t slot = first_slot(index, key);; slot = (slot + 1) & mask) {
        const PointerIndex::Slot& entry = index.slots[slot];
        if (entry.key == key) return &entry.position;
        if (entry.key == 0) return nullptr;
    }
}

}  // namespace morvex

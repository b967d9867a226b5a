/*
 * Keeps a linear-probing table from keys to positions. enter_key first makes room, then probes
 * from first_slot to the key or an empty slot; growth places the keys anew, as a slot depends on
 * the slot count. A reference it returned therefore holds only until the next growth.
 */
#include "bullet_check/pointer_index.h"

#include <random>

namespace morvex {
namespace {

std::size_t slots_for(std::size_t keys) {
    // 13 keys pass the 12 that 16 slots may hold and get 32. The quarter left empty is what ends a
    // probe for an unknown key.
    std::size_t slots = 16;
    while (slots / 4 * 3 < keys) slots *= 2;
    return slots;
}

void rebuild(PointerIndex& index, std::size_t slot_count) {
    std::vector<PointerIndex::Slot> old;
    old.swap(index.slots);
    index.slots.assign(slot_count, PointerIndex::Slot{0, 0});
    const std::size_t mask = slot_count - 1;
    for (const PointerIndex::Slot& entry : old) {
        if (entry.key == 0) continue;
        std::size_t slot = first_slot(index, entry.key);
        while (index.slots[slot].key != 0) slot = (slot + 1) & mask;
        index.slots[slot] = entry;
    }
}

}  // namespace

std::uint64_t pointer_index_seed() {
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (std::uint64_t(device()) << 32) | device();
    }();
    return seed;
}

void reserve_keys(PointerIndex& index, std::size_t count) {
    if (count > index.slots.size() / 4 * 3) rebuild(index, slots_for(count));
}

std::uint32_t& enter_key(PointerIndex& index, std::uint64_t key, std::uint32_t position, bool& added) {
    reserve_keys(index, index.keys + 1);
    const std::size_t mask = index.slots.size() - 1;
    std::size_t slot = first_slot(index, key);
    while (index.slots[slot].key != 0 && index.slots[slot].key != key) slot = (slot + 1) & mask;
    PointerIndex::Slot& entry = index.slots[slot];
    // Key 0 would look like an empty slot, so callers must pass a nonzero one.
    added = entry.key == 0;
    if (added) {
        entry = {key, position};
        ++index.keys;
    }
    return entry.position;
}

}  // namespace morvex

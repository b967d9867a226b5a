#include "gltf/collision_filters.h"

#include <string_view>

namespace morvex {
namespace {

constexpr int BITS = 32;

bool has_bit(std::uint32_t bits, int bit) { return (bits >> bit) & 1u; }

int bit_count(std::uint32_t bits) {
    int count = 0;
    for (int bit = 0; bit < BITS; ++bit) count += has_bit(bits, bit);
    return count;
}

// A "key":["bit-N",...] member of the bits set in `bits`.
std::string systems(const char* key, std::uint32_t bits) {
    std::string text = std::string("\"") + key + "\":[";
    bool first = true;
    for (int bit = 0; bit < BITS; ++bit) {
        if (!has_bit(bits, bit)) continue;
        text += (first ? "\"bit-" : ",\"bit-") + std::to_string(bit) + "\"";
        first = false;
    }
    return text + "]";
}

// The bits of a list of "bit-N" names; false for another name.
bool bits_of(simdjson::dom::element list, std::uint32_t& bits) {
    simdjson::dom::array names;
    if (list.get(names) != simdjson::SUCCESS) return false;
    bits = 0;
    for (simdjson::dom::element item : names) {
        std::string_view name;
        if (item.get(name) != simdjson::SUCCESS || name.substr(0, 4) != "bit-" || name.size() < 5 || name.size() > 6)
            return false;
        int bit = 0;
        for (char digit : name.substr(4)) {
            if (digit < '0' || digit > '9') return false;
            bit = bit * 10 + (digit - '0');
        }
        // One spelling per bit: no leading zeros.
        if (bit >= BITS || std::to_string(bit) != name.substr(4)) return false;
        bits |= 1u << bit;
    }
    return true;
}

}  // namespace

bool filter_of_bits(std::int32_t group, std::int32_t mask, std::string& filter) {
    const std::uint32_t group_bits = static_cast<std::uint32_t>(group), mask_bits = static_cast<std::uint32_t>(mask);
    if (bit_count(group_bits) != 1) return false;
    filter = "{" + systems("collisionSystems", group_bits);
    // The shorter list: the systems it collides with, or those it does not; none for all.
    if (mask_bits != UINT32_MAX) {
        filter += "," + (bit_count(mask_bits) <= BITS / 2 ? systems("collideWithSystems", mask_bits)
                                                          : systems("notCollideWithSystems", ~mask_bits));
    }
    filter += "}";
    return true;
}

bool bits_of_filter(simdjson::dom::element filter, std::int32_t& group, std::int32_t& mask) {
    std::uint32_t group_bits = 0, listed = 0;
    simdjson::dom::element list;
    if (filter["collisionSystems"].get(list) != simdjson::SUCCESS || !bits_of(list, group_bits)) return false;
    std::uint32_t mask_bits = UINT32_MAX;
    if (filter["collideWithSystems"].get(list) == simdjson::SUCCESS) {
        if (!bits_of(list, listed)) return false;
        mask_bits = listed;
    } else if (filter["notCollideWithSystems"].get(list) == simdjson::SUCCESS) {
        if (!bits_of(list, listed)) return false;
        mask_bits = ~listed;
    }
    group = static_cast<std::int32_t>(group_bits);
    mask = static_cast<std::int32_t>(mask_bits);
    return true;
}

}  // namespace morvex

// Old pointers of a chosen hash under the loader's pointer hash: Thomas
// Wang's hash undone step by step, each step a bijection of 32-bit words.
#pragma once

#include <cstdint>

namespace morvex {

inline std::uint32_t undo_xor_shift(std::uint32_t value, int shift) {
    std::uint32_t undone = value;
    for (int i = 0; i < 32 / shift + 1; ++i) undone = value ^ (undone >> shift);
    return undone;
}

// The inverse of an odd number modulo 2^32, by Newton's iteration.
inline std::uint32_t odd_inverse(std::uint32_t odd) {
    std::uint32_t inverse = odd;
    for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
    return inverse;
}

// `key += ~(key << s)` is `key = key * (1 - 2^s) - 1`.
inline std::uint32_t wang_preimage(std::uint32_t hash) {
    hash = undo_xor_shift(hash, 16);
    hash = (hash + 1) * odd_inverse(1u - (1u << 11));
    hash = undo_xor_shift(hash, 6);
    hash *= odd_inverse(9);
    hash = undo_xor_shift(hash, 10);
    return (hash + 1) * odd_inverse(1u - (1u << 15));
}

// Distinct pointers of one hash for distinct `variant`s: halves of one sum.
inline std::uint64_t pointer_of_hash(std::uint32_t hash, std::uint32_t variant = 0) {
    const std::uint32_t low = wang_preimage(hash) - variant;
    return low | std::uint64_t(variant) << 32;
}

}  // namespace morvex

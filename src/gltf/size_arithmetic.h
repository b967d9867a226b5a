// Sums and products of the sizes and offsets a file gives, which may be any
// 64-bit number: false where the result would wrap around.
#pragma once

#include <cstdint>

namespace morvex {

inline bool add_sizes(std::uint64_t a, std::uint64_t b, std::uint64_t& sum) {
    return !__builtin_add_overflow(a, b, &sum);
}

inline bool multiply_sizes(std::uint64_t a, std::uint64_t b, std::uint64_t& product) {
    return !__builtin_mul_overflow(a, b, &product);
}

}  // namespace morvex

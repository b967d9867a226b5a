// Bounded reads from Bullet data: every read says whether it fits, so a check
// never looks past the bytes it was given. Integers are read in the data's
// byte order; the loader's map keys (old pointers) in the machine's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace morvex {

struct ByteRange {
    const unsigned char* data;
    std::size_t size;
    bool big_endian;
};

inline bool fits(const ByteRange& range, std::size_t offset, std::size_t count) {
    return offset <= range.size && count <= range.size - offset;
}

inline bool has_bytes(const ByteRange& range, std::size_t offset, const char* text, std::size_t count) {
    return fits(range, offset, count) && std::memcmp(range.data + offset, text, count) == 0;
}

inline bool read_unsigned(const ByteRange& range, std::size_t offset, std::size_t count, std::uint64_t& value) {
    if (!fits(range, offset, count)) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t byte = range.big_endian ? i : count - 1 - i;
        value = (value << 8) | range.data[offset + byte];
    }
    return true;
}

inline bool read_i16(const ByteRange& range, std::size_t offset, int& value) {
    std::uint64_t bits;
    if (!read_unsigned(range, offset, 2, bits)) return false;
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
    return true;
}

inline bool read_i32(const ByteRange& range, std::size_t offset, std::int32_t& value) {
    std::uint64_t bits;
    if (!read_unsigned(range, offset, 4, bits)) return false;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return true;
}

// The loader copies old pointers as they are, so they are compared in the
// machine's byte order (little-endian).
inline bool read_machine_pointer(const ByteRange& range, std::size_t offset, std::size_t size, std::uint64_t& value) {
    const ByteRange machine{range.data, range.size, false};
    return read_unsigned(machine, offset, size, value);
}

}  // namespace morvex

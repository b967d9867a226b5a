#include "bullet_reading/loader_guard.h"

#include <cstring>

#include <LinearMath/btSerializer.h>

namespace morvex {
namespace {

// The loader takes the first 12 bytes as "BULLET", the precision, the pointer
// size ('-' 64-bit, '_' 32-bit), the byte order ('v' little, 'V' big) and the
// version.
constexpr std::size_t HEADER_SIZE = 12;
// Where a layout description starts, found by the loader wherever it lies.
constexpr char LAYOUT_START[] = "SDNANAME";
constexpr std::size_t LAYOUT_START_SIZE = sizeof LAYOUT_START - 1;

std::mutex converting_loader;

bool is_little_endian() {
    const int one = 1;
    char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

const char* find_layout(const char* from, const char* end) {
    return static_cast<const char*>(memmem(from, static_cast<std::size_t>(end - from), LAYOUT_START, LAYOUT_START_SIZE));
}

}  // namespace

bool has_native_layout(const char* data, std::size_t length) {
    if (length < HEADER_SIZE) return false;
    const char pointer_size = sizeof(void*) == 8 ? '-' : '_';
    const char byte_order = is_little_endian() ? 'v' : 'V';
    if (data[7] != pointer_size || data[8] != byte_order) return false;
    const char* native = sizeof(void*) == 8 ? sBulletDNAstr64 : sBulletDNAstr;
    const auto native_size = static_cast<std::size_t>(sizeof(void*) == 8 ? sBulletDNAlen64 : sBulletDNAlen);
    const char* end = data + length;
    const char* layout = find_layout(data, end);
    if (!layout || find_layout(layout + 1, end)) return false;
    return static_cast<std::size_t>(end - layout) >= native_size && std::memcmp(layout, native, native_size) == 0;
}

std::unique_lock<std::mutex> loader_turn(const char* data, std::size_t length) {
    if (has_native_layout(data, length)) return std::unique_lock<std::mutex>(converting_loader, std::defer_lock);
    return std::unique_lock<std::mutex>(converting_loader);
}

}  // namespace morvex

#include "bullet_reading/loader_guard.h"

#include <cstring>

#include <LinearMath/btSerializer.h>

#include "scene/format_text.h"

namespace morvex {
namespace {

// The loader takes the first 12 bytes as "BULLET", the precision, the pointer
// size ('-' 64-bit, '_' 32-bit), the byte order ('v' little, 'V' big) and the
// three version digits.
constexpr std::size_t HEADER_SIZE = 12;
constexpr std::size_t VERSION_OFFSET = 9;
// The loader's scan takes a layout description wherever this text starts,
// and drops the one it has at each "DNA1" not followed, a chunk header
// later, by the description.
constexpr char LAYOUT_START[] = "SDNANAME";
constexpr char LAYOUT_CHUNK[] = "DNA1";

std::mutex converting_loader;

bool is_little_endian() {
    const int one = 1;
    char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

template <std::size_t Size>
const char* find(const char* from, const char* end, const char (&text)[Size]) {
    if (from >= end) return nullptr;
    return static_cast<const char*>(memmem(from, static_cast<std::size_t>(end - from), text, Size - 1));
}

bool has_native_header(const char* data) {
    const char pointer_size = sizeof(void*) == 8 ? '-' : '_';
    const char byte_order = is_little_endian() ? 'v' : 'V';
    const std::string version = format_text("%d", BT_BULLET_VERSION);
    return std::memcmp(data, "BULLET", 6) == 0 && data[7] == pointer_size && data[8] == byte_order &&
           std::memcmp(data + VERSION_OFFSET, version.data(), HEADER_SIZE - VERSION_OFFSET) == 0;
}

}  // namespace

bool has_native_layout(const char* data, std::size_t length) {
    if (length < HEADER_SIZE || !has_native_header(data)) return false;
    const char* native = sizeof(void*) == 8 ? sBulletDNAstr64 : sBulletDNAstr;
    const auto native_size = static_cast<std::size_t>(sizeof(void*) == 8 ? sBulletDNAlen64 : sBulletDNAlen);
    const char* end = data + length;
    const char* layout = find(data, end, LAYOUT_START);
    if (!layout || find(layout + 1, end, LAYOUT_START)) return false;
    if (static_cast<std::size_t>(end - layout) < native_size || std::memcmp(layout, native, native_size) != 0)
        return false;
    // A "DNA1" in front of the description names it, or is followed by it.
    return !find(layout + 1, end, LAYOUT_CHUNK);
}

std::unique_lock<std::mutex> loader_turn(bool native_layout) {
    if (native_layout) return std::unique_lock<std::mutex>(converting_loader, std::defer_lock);
    return std::unique_lock<std::mutex>(converting_loader);
}

}  // namespace morvex

// Bullet's file loader counts the records it converts field by field in a
// global int without synchronisation (bFile.cpp's numallocs, in readStruct).
// It converts only records whose layout differs from this build's: data laid
// out as this build writes it is parsed by many threads at once, other data
// takes turns.
#pragma once

#include <cstddef>
#include <mutex>

namespace morvex {

// The header names this machine's pointer size and byte order, and the one
// layout description (DNA) in the data is this build's own, byte for byte:
// the loader then finds every struct equal to its own and converts nothing.
bool has_native_layout(const char* data, std::size_t length);

// Locked for data the loader may convert; not locked for native data. Held
// for the whole parse.
std::unique_lock<std::mutex> loader_turn(const char* data, std::size_t length);

}  // namespace morvex

// How Bullet's file loader is driven for data laid out as this build writes
// it. Such data needs neither the loader's search for the layout description
// (DNA), a scan of every byte, nor its conversion of records, which counts
// them in a global int without synchronisation (bFile.cpp's numallocs, in
// readStruct): it is parsed with the loader's own DNA and by many threads at
// once. Other data is parsed as Bullet parses any file, one thread at a time.
#pragma once

#include <cstddef>
#include <mutex>

namespace morvex {

// The header names this machine's pointer size and byte order and Bullet's
// version, and the data holds one layout description, this build's own byte
// for byte, after which the loader's scan would find nothing to replace it:
// the loader then takes that description, finds every struct equal to its
// own and converts nothing.
bool has_native_layout(const char* data, std::size_t length);

// Not locked for native data; locked for the rest. Held for the whole parse.
std::unique_lock<std::mutex> loader_turn(bool native_layout);

}  // namespace morvex

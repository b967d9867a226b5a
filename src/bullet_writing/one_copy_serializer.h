// Bullet's default serializer ends by copying its chunks into one buffer of
// its own, which a caller then copies again into the memory it hands on. This
// one keeps the chunks until the caller has that memory and copies them into
// it once, freeing each as it goes: a scene's bytes are in memory twice at
// most, never three times. It frees what an unfinished serialization left.
#pragma once

#include <cstddef>

#include <LinearMath/btSerializer.h>

namespace morvex {

class OneCopySerializer : public btDefaultSerializer {
public:
    ~OneCopySerializer() override;

    // Writes the DNA chunk, and frees the tables the chunks no longer need.
    void finishSerialization() override;

    // The size of the file the chunks make, the header included.
    std::size_t file_size() const;

    // Writes the file into `destination` (of file_size() bytes) and frees the chunks.
    void move_file_to(unsigned char* destination);
};

}  // namespace morvex

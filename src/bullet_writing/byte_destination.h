// Where a conversion puts the bytes it writes: memory of the final size,
// asked for once, when the size is known, and filled in place. The module
// hands out a bytes object this way; C++ callers take a vector.
#pragma once

#include <cstddef>
#include <vector>

namespace morvex {

class ByteDestination {
public:
    virtual ~ByteDestination() = default;
    // Memory for `size` bytes, or throws std::bad_alloc.
    virtual unsigned char* make_room(std::size_t size) = 0;
};

class ByteVector : public ByteDestination {
public:
    explicit ByteVector(std::vector<char>& bytes) : bytes_(bytes) {}
    unsigned char* make_room(std::size_t size) override {
        bytes_.resize(size);
        return reinterpret_cast<unsigned char*>(bytes_.data());
    }

private:
    std::vector<char>& bytes_;
};

}  // namespace morvex

// The binary data of a glTF asset: its buffers (the GLB chunk, data: URIs or
// the bytes of files the caller read) and the accessors that view them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <simdjson.h>

#include "scene/scene.h"

namespace morvex {

// The bytes of one buffers[] item whose uri is a file, or none given.
struct GivenBuffer {
    bool given = false;
    const unsigned char* data = nullptr;
    std::size_t length = 0;
};

struct GltfBuffers {
    std::vector<std::vector<unsigned char>> decoded;  // of data: URIs
    std::vector<const unsigned char*> data;
    std::vector<std::size_t> lengths;
    std::vector<simdjson::dom::element> accessors;
    std::vector<simdjson::dom::element> views;
};

bool load_buffers(simdjson::dom::element asset, const unsigned char* glb_chunk, std::size_t glb_chunk_length,
                  const std::vector<GivenBuffer>& given, GltfBuffers& buffers, std::string& error);

// Float VEC3 accessors and unsigned integer SCALAR ones, read whole.
bool read_vec3_accessor(const GltfBuffers& buffers, std::uint64_t accessor,
                        std::vector<Vec3>& values, std::string& error);
bool read_index_accessor(const GltfBuffers& buffers, std::uint64_t accessor,
                         std::vector<std::uint32_t>& values, std::string& error);

}  // namespace morvex

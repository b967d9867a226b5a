// The two containers of a glTF asset: GLB (header, JSON chunk, BIN chunk)
// and one JSON text with its buffer as a base64 data: URI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvex {

// The asset's JSON object without its closing brace and without "buffers",
// and the bytes of its one buffer.
struct GltfParts {
    std::string json;
    std::vector<unsigned char> binary;
    std::vector<std::string> warnings;  // what the file holds less exactly than the scene
};

// The GLB container's lengths are 32-bit: false, with the message, for parts
// that do not fit them.
bool make_glb(const GltfParts& parts, std::vector<char>& glb, std::string& error);
// The whole GLB length of a JSON chunk and a buffer (none for 0 bytes),
// padded; false beyond 2^32 - 1.
bool glb_length(std::size_t json_length, std::size_t binary_length, std::uint32_t& total);
std::vector<char> make_gltf_text(const GltfParts& parts);

// The JSON chunk and the BIN chunk of GLB data; false with the message for
// data that is no GLB of version 2 or whose chunks do not fit it.
bool split_glb(const unsigned char* data, std::size_t length, std::string& json, const unsigned char*& binary,
               std::size_t& binary_length, std::string& error);

bool is_glb(const unsigned char* data, std::size_t length);

// The bytes of a base64 data: URI; false for one that is not base64.
bool decode_data_uri(const std::string& uri, std::vector<unsigned char>& bytes);

}  // namespace morvex

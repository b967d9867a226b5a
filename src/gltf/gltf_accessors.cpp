#include "gltf/gltf_accessors.h"

#include <cstring>

#include "gltf/glb_container.h"
#include "gltf/json_values.h"
#include "scene/format_text.h"

namespace morvex {
namespace {

using simdjson::dom::element;

std::size_t component_size(std::uint64_t component_type) {
    switch (component_type) {
        case 5121: return 1;
        case 5123: return 2;
        case 5125:
        case 5126: return 4;
        default: return 0;
    }
}

// The accessor's elements: where the first starts and how far apart they are.
bool locate(element asset, const GltfBuffers& buffers, std::uint64_t index, std::size_t element_size,
            const unsigned char*& start, std::size_t& stride, std::size_t& count, std::string& error) {
    element accessor;
    if (!item_at(buffers.accessors, index, accessor)) {
        error = format_text("Accessor #%llu does not exist", static_cast<unsigned long long>(index));
        return false;
    }
    count = unsigned_or(accessor, "count", 0);
    element view;
    if (accessor["sparse"].error() == simdjson::SUCCESS ||
        !item_at(buffers.views, unsigned_or(accessor, "bufferView", UINT64_MAX), view)) {
        error = format_text("Accessor #%llu has no buffer view (sparse accessors are not read)",
                            static_cast<unsigned long long>(index));
        return false;
    }
    const std::uint64_t buffer = unsigned_or(view, "buffer", UINT64_MAX);
    const std::uint64_t offset = unsigned_or(view, "byteOffset", 0) + unsigned_or(accessor, "byteOffset", 0);
    const std::uint64_t view_length = unsigned_or(view, "byteLength", 0);
    stride = unsigned_or(view, "byteStride", element_size);
    // Checked before multiplying, so that no count wraps around.
    if (stride == 0 || count > view_length / stride + 1) {
        error = format_text("Accessor #%llu does not fit its buffer", static_cast<unsigned long long>(index));
        return false;
    }
    const std::uint64_t needed = count == 0 ? 0 : (count - 1) * stride + element_size;
    if (buffer >= buffers.data.size() || unsigned_or(view, "byteOffset", 0) + view_length > buffers.lengths[buffer] ||
        unsigned_or(accessor, "byteOffset", 0) + needed > view_length || stride < element_size) {
        error = format_text("Accessor #%llu does not fit its buffer", static_cast<unsigned long long>(index));
        return false;
    }
    start = buffers.data[buffer] + offset;
    return true;
}

}  // namespace

bool load_buffers(element asset, const unsigned char* glb_chunk, std::size_t glb_chunk_length,
                  const std::vector<GivenBuffer>& given, GltfBuffers& buffers, std::string& error) {
    buffers.accessors = items_of(asset["accessors"]);
    buffers.views = items_of(asset["bufferViews"]);
    simdjson::dom::array list;
    const auto listed = asset["buffers"];
    if (listed.error() == simdjson::NO_SUCH_FIELD) return true;
    if (listed.get(list) != simdjson::SUCCESS) {
        error = "The asset's buffers are not a list";
        return false;
    }
    buffers.decoded.reserve(list.size());
    std::size_t index = 0;
    for (element buffer : list) {
        std::string_view uri;
        std::uint64_t length = 0;
        if (!buffer.is_object() || buffer["byteLength"].get(length) != simdjson::SUCCESS) {
            error = format_text(buffer.is_object() ? "Buffer #%zu: its byteLength is not a whole number of bytes"
                                                   : "Buffer #%zu is not an object", index);
            return false;
        }
        const auto uri_member = buffer["uri"];
        if (uri_member.error() == simdjson::SUCCESS && uri_member.get(uri) != simdjson::SUCCESS) {
            error = format_text("Buffer #%zu: its uri is not a string", index);
            return false;
        }
        const unsigned char* data = nullptr;
        std::size_t available = 0;
        if (uri_member.error() != simdjson::SUCCESS) {
            data = glb_chunk;
            available = index == 0 ? glb_chunk_length : 0;
        } else if (uri.substr(0, 5) == "data:") {
            buffers.decoded.emplace_back();
            if (!decode_data_uri(std::string(uri), buffers.decoded.back())) {
                error = format_text("Buffer #%zu: its data: URI is not base64", index);
                return false;
            }
            data = buffers.decoded.back().data();
            available = buffers.decoded.back().size();
        } else if (index < given.size() && given[index].given) {
            data = given[index].data;
            available = given[index].length;
        } else {
            error = format_text("Buffer #%zu: the bytes of its file '%.*s' were not given", index,
                                static_cast<int>(uri.size()), uri.data());
            return false;
        }
        if (available < length) {
            error = format_text("Buffer #%zu holds %zu bytes of its %llu", index, available,
                                static_cast<unsigned long long>(length));
            return false;
        }
        buffers.data.push_back(data);
        buffers.lengths.push_back(length);
        ++index;
    }
    return true;
}

bool read_vec3_accessor(element asset, const GltfBuffers& buffers, std::uint64_t accessor, std::vector<Vec3>& values,
                        std::string& error) {
    element description;
    std::string_view type;
    if (!item_at(buffers.accessors, accessor, description) ||
        unsigned_or(description, "componentType", 0) != 5126 || description["type"].get(type) != simdjson::SUCCESS ||
        type != "VEC3") {
        error = format_text("Accessor #%llu is not of float triples", static_cast<unsigned long long>(accessor));
        return false;
    }
    const unsigned char* start = nullptr;
    std::size_t stride = 0, count = 0;
    if (!locate(asset, buffers, accessor, 12, start, stride, count, error)) return false;
    values.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        float triple[3];
        std::memcpy(triple, start + i * stride, sizeof(triple));
        values[i] = {triple[0], triple[1], triple[2]};
    }
    return true;
}

bool read_index_accessor(element asset, const GltfBuffers& buffers, std::uint64_t accessor,
                         std::vector<std::uint32_t>& values, std::string& error) {
    element description;
    if (!item_at(buffers.accessors, accessor, description)) {
        error = format_text("Accessor #%llu does not exist", static_cast<unsigned long long>(accessor));
        return false;
    }
    const std::uint64_t component_type = unsigned_or(description, "componentType", 0);
    const std::size_t size = component_type == 5126 ? 0 : component_size(component_type);
    if (size == 0) {
        error = format_text("Accessor #%llu is not of unsigned indices", static_cast<unsigned long long>(accessor));
        return false;
    }
    const unsigned char* start = nullptr;
    std::size_t stride = 0, count = 0;
    if (!locate(asset, buffers, accessor, size, start, stride, count, error)) return false;
    values.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* bytes = start + i * stride;
        values[i] = size == 1 ? bytes[0] : size == 2 ? bytes[0] | (bytes[1] << 8)
                                                       : bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                                             (static_cast<std::uint32_t>(bytes[3]) << 24);
    }
    return true;
}

}  // namespace morvex

#include "gltf/gltf_accessors.h"

#include <cstring>

#include "gltf/glb_container.h"
#include "gltf/json_values.h"
#include "gltf/size_arithmetic.h"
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

// An item of accessors[] or bufferViews[], or the message why there is none.
bool object_at(const std::vector<element>& items, std::uint64_t index, const char* kind, element& item,
               std::string& error) {
    if (!item_at(items, index, item)) {
        error = format_text("%s #%llu does not exist", kind, static_cast<unsigned long long>(index));
        return false;
    }
    if (!item.is_object()) {
        error = format_text("%s #%llu is not an object", kind, static_cast<unsigned long long>(index));
        return false;
    }
    return true;
}

bool size_field(element object, const char* key, std::uint64_t fallback, const char* kind, std::uint64_t index,
                std::uint64_t& value, std::string& error) {
    if (size_or(object, key, fallback, value)) return true;
    error = format_text("%s #%llu: its %s is not a whole number of 0 or more", kind,
                        static_cast<unsigned long long>(index), key);
    return false;
}

struct ViewBytes {
    std::uint64_t buffer = 0, offset = 0, length = 0, stride = 0;
};

// The view's place in its buffer, which it must fit.
bool locate_view(const GltfBuffers& buffers, std::uint64_t index, std::size_t element_size, ViewBytes& bytes,
                 std::string& error) {
    const char* const kind = "Buffer view";
    element view;
    if (!object_at(buffers.views, index, kind, view, error) ||
        !size_field(view, "buffer", UINT64_MAX, kind, index, bytes.buffer, error) ||
        !size_field(view, "byteOffset", 0, kind, index, bytes.offset, error) ||
        !size_field(view, "byteLength", 0, kind, index, bytes.length, error) ||
        !size_field(view, "byteStride", element_size, kind, index, bytes.stride, error))
        return false;
    const unsigned long long number = index;
    if (bytes.buffer >= buffers.data.size()) {
        error = format_text("Buffer view #%llu: its buffer does not exist", number);
        return false;
    }
    std::uint64_t end = 0;
    if (!add_sizes(bytes.offset, bytes.length, end) || end > buffers.lengths[bytes.buffer]) {
        error = format_text("Buffer view #%llu does not fit buffer #%llu of %zu bytes", number,
                            static_cast<unsigned long long>(bytes.buffer), buffers.lengths[bytes.buffer]);
        return false;
    }
    if (bytes.stride < element_size) {
        error = format_text("Buffer view #%llu: its byteStride %llu is less than the %zu bytes of an element", number,
                            static_cast<unsigned long long>(bytes.stride), element_size);
        return false;
    }
    return true;
}

// The accessor's elements: where the first starts and how far apart they are.
bool locate(const GltfBuffers& buffers, std::uint64_t index, element accessor, std::size_t element_size,
            const unsigned char*& start, std::size_t& stride, std::size_t& count, std::string& error) {
    const char* const kind = "Accessor";
    const unsigned long long number = index;
    std::uint64_t view_index = 0, offset = 0, elements = 0;
    if (!size_field(accessor, "byteOffset", 0, kind, index, offset, error) ||
        !size_field(accessor, "count", 0, kind, index, elements, error))
        return false;
    if (accessor["sparse"].error() == simdjson::SUCCESS || accessor["bufferView"].error() == simdjson::NO_SUCH_FIELD) {
        error = format_text("Accessor #%llu has no buffer view (sparse accessors are not read)", number);
        return false;
    }
    if (!size_field(accessor, "bufferView", 0, kind, index, view_index, error)) return false;
    ViewBytes view;
    if (!locate_view(buffers, view_index, element_size, view, error)) return false;
    // From the accessor's start to the end of its last element.
    std::uint64_t span = 0, end = 0;
    if ((elements > 0 && (!multiply_sizes(elements - 1, view.stride, span) || !add_sizes(span, element_size, span))) ||
        !add_sizes(offset, span, end) || end > view.length) {
        error = format_text("Accessor #%llu does not fit buffer view #%llu of %llu bytes", number,
                            static_cast<unsigned long long>(view_index), static_cast<unsigned long long>(view.length));
        return false;
    }
    start = buffers.data[view.buffer] + view.offset + offset;
    stride = view.stride;
    count = elements;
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
        if (!buffer.is_object()) {
            error = format_text("Buffer #%zu is not an object", index);
            return false;
        }
        // byteLength is required: a missing one is no size either.
        if (buffer["byteLength"].error() == simdjson::NO_SUCH_FIELD ||
            !size_field(buffer, "byteLength", 0, "Buffer", index, length, error)) {
            error = format_text("Buffer #%zu: its byteLength is not a whole number of 0 or more", index);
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

bool read_vec3_accessor(const GltfBuffers& buffers, std::uint64_t accessor, std::vector<Vec3>& values,
                        std::string& error) {
    element description;
    std::string_view type;
    if (!object_at(buffers.accessors, accessor, "Accessor", description, error)) return false;
    if (unsigned_or(description, "componentType", 0) != 5126 || description["type"].get(type) != simdjson::SUCCESS ||
        type != "VEC3") {
        error = format_text("Accessor #%llu is not of float triples", static_cast<unsigned long long>(accessor));
        return false;
    }
    const unsigned char* start = nullptr;
    std::size_t stride = 0, count = 0;
    if (!locate(buffers, accessor, description, 12, start, stride, count, error)) return false;
    values.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        float triple[3];
        std::memcpy(triple, start + i * stride, sizeof(triple));
        values[i] = {triple[0], triple[1], triple[2]};
    }
    return true;
}

bool read_index_accessor(const GltfBuffers& buffers, std::uint64_t accessor,
                         std::vector<std::uint32_t>& values, std::string& error) {
    element description;
    if (!object_at(buffers.accessors, accessor, "Accessor", description, error)) return false;
    const std::uint64_t component_type = unsigned_or(description, "componentType", 0);
    const std::size_t size = component_type == 5126 ? 0 : component_size(component_type);
    if (size == 0) {
        error = format_text("Accessor #%llu is not of unsigned indices", static_cast<unsigned long long>(accessor));
        return false;
    }
    const unsigned char* start = nullptr;
    std::size_t stride = 0, count = 0;
    if (!locate(buffers, accessor, description, size, start, stride, count, error)) return false;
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

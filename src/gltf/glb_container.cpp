#include "gltf/glb_container.h"

#include <cstdint>
#include <cstring>

#include "gltf/size_arithmetic.h"
#include "scene/format_text.h"

namespace morvex {
namespace {

constexpr std::uint32_t GLB_MAGIC = 0x46546C67;  // "glTF"
constexpr std::uint32_t GLB_VERSION = 2;
constexpr std::uint32_t JSON_CHUNK = 0x4E4F534A;  // "JSON"
constexpr std::uint32_t BIN_CHUNK = 0x004E4942;   // "BIN\0"
constexpr std::size_t HEADER_LENGTH = 12;
constexpr std::size_t CHUNK_HEADER_LENGTH = 8;
constexpr const char DATA_URI_PREFIX[] = "data:application/octet-stream;base64,";
// A character's position is its 6-bit value, for encoding and decoding alike, so the order must
// stay.
constexpr const char BASE64_DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void append_u32(std::vector<char>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::uint32_t read_u32(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

bool padded(std::uint64_t length, std::uint64_t& result) {
    if (!add_sizes(length, 3, result)) return false;
    result &= ~static_cast<std::uint64_t>(3);
    return true;
}

// The added text starts with a comma, so parts.json must already hold a member. An empty binary
// adds no buffer and the URI is dropped; byteLength is the size without padding.
std::string with_buffer(const GltfParts& parts, const std::string& uri) {
    std::string json = parts.json;
    if (!parts.binary.empty()) {
        json += ",\"buffers\":[{\"byteLength\":" + std::to_string(parts.binary.size());
        if (!uri.empty()) json += ",\"uri\":\"" + uri + "\"";
        json += "}]";
    }
    json += '}';
    return json;
}

std::string base64(const std::vector<unsigned char>& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Missing bytes count as zero and their digits become '='. The single byte 0xFF gives the
        // group 0xFF0000, digits 63 and 48, thus "/w==".
        const std::uint32_t group = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                    (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += BASE64_DIGITS[(group >> 18) & 63];
        text += BASE64_DIGITS[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? BASE64_DIGITS[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? BASE64_DIGITS[group & 63] : '=';
    }
    return text;
}

int base64_value(char c) {
    // strchr also finds the terminating null, so a zero character is kept out; it would otherwise
    // count as 64.
    const char* found = c ? std::strchr(BASE64_DIGITS, c) : nullptr;
    return found ? static_cast<int>(found - BASE64_DIGITS) : -1;
}

}  // namespace

bool glb_length(std::size_t json_length, std::size_t binary_length, std::uint32_t& total) {
    std::uint64_t json_chunk = 0, binary_chunk = 0, sum = 0;
    if (!padded(json_length, json_chunk) || !padded(binary_length, binary_chunk) ||
        !add_sizes(HEADER_LENGTH + CHUNK_HEADER_LENGTH, json_chunk, sum) ||
        (binary_length > 0 && (!add_sizes(sum, CHUNK_HEADER_LENGTH, sum) || !add_sizes(sum, binary_chunk, sum))) ||
        sum > UINT32_MAX)
        return false;
    total = static_cast<std::uint32_t>(sum);
    return true;
}

bool make_glb(const GltfParts& parts, std::vector<char>& out, std::string& error) {
    const std::string json = with_buffer(parts, "");
    std::uint32_t total = 0;
    if (!glb_length(json.size(), parts.binary.size(), total)) {
        error = format_text("A GLB holds at most 4 GiB, not a JSON chunk of %zu bytes and a buffer of %zu bytes",
                            json.size(), parts.binary.size());
        return false;
    }
    std::uint64_t json_length = 0, binary_length = 0;
    padded(json.size(), json_length);
    padded(parts.binary.size(), binary_length);
    out.clear();
    out.reserve(total);
    append_u32(out, GLB_MAGIC);
    append_u32(out, GLB_VERSION);
    append_u32(out, total);
    append_u32(out, static_cast<std::uint32_t>(json_length));
    append_u32(out, JSON_CHUNK);
    out.insert(out.end(), json.begin(), json.end());
    out.resize(out.size() + json_length - json.size(), ' ');
    if (!parts.binary.empty()) {
        append_u32(out, static_cast<std::uint32_t>(binary_length));
        append_u32(out, BIN_CHUNK);
        out.insert(out.end(), parts.binary.begin(), parts.binary.end());
        out.resize(out.size() + binary_length - parts.binary.size(), '\0');
    }
    return true;
}

std::vector<char> make_gltf_text(const GltfParts& parts) {
    const std::string json = with_buffer(parts, DATA_URI_PREFIX + base64(parts.binary));
    return std::vector<char>(json.begin(), json.end());
}

bool is_glb(const unsigned char* data, std::size_t length) {
    return length >= 4 && read_u32(data) == GLB_MAGIC;
}

bool split_glb(const unsigned char* data, std::size_t length, std::string& json, const unsigned char*& binary,
               std::size_t& binary_length, std::string& error) {
    binary = nullptr;
    binary_length = 0;
    if (length < HEADER_LENGTH + CHUNK_HEADER_LENGTH || !is_glb(data, length) || read_u32(data + 4) != GLB_VERSION) {
        error = "Can't parse input as GLB data of glTF 2.0";
        return false;
    }
    // The smaller length wins: bytes after the declared end are ignored, and a declared end beyond
    // the data is cut back to it.
    const std::size_t total = read_u32(data + 8) < length ? read_u32(data + 8) : length;
    std::size_t offset = HEADER_LENGTH;
    bool json_found = false;
    while (offset + CHUNK_HEADER_LENGTH <= total) {
        const std::size_t chunk_length = read_u32(data + offset);
        const std::uint32_t type = read_u32(data + offset + 4);
        offset += CHUNK_HEADER_LENGTH;
        // The loop's condition keeps offset at most total here, so the subtraction cannot wrap.
        if (chunk_length > total - offset) break;
        if (!json_found && type == JSON_CHUNK) {
            json.assign(reinterpret_cast<const char*>(data + offset), chunk_length);
            json_found = true;
        } else if (json_found && type == BIN_CHUNK && !binary) {
            // Points into data without copying, so data must outlive its use; json is a copy.
            binary = data + offset;
            binary_length = chunk_length;
        }
        offset += chunk_length;
    }
    if (!json_found) error = format_text("GLB data of %zu bytes has no JSON chunk within it", length);
    return json_found;
}

bool decode_data_uri(const std::string& uri, std::vector<unsigned char>& bytes) {
    const std::size_t comma = uri.find(',');
    if (uri.compare(0, 5, "data:") != 0 || comma == std::string::npos || comma < 7 ||
        uri.compare(comma - 7, 7, ";base64") != 0)
        return false;
    // For the digits "/w==", 63 leaves 6 bits waiting; 48 makes the group 4080 with 12 bits, so
    // 4080 >> 4 = 255 is written and the 4 bits left over are dropped at '='.
    std::uint32_t group = 0;
    int bits = 0;
    for (std::size_t i = comma + 1; i < uri.size() && uri[i] != '='; ++i) {
        const int value = base64_value(uri[i]);
        if (value < 0) return false;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<unsigned char>((group >> bits) & 0xFF));
        }
    }
    return true;
}

}  // namespace morvex

#include "bullet_check/check_refusal.h"

#include <cstdint>
#include <cstring>

namespace morvex {

std::string with_thousands(std::size_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t place = digits.size(); place > 3; place -= 3) digits.insert(place - 3, ",");
    return digits;
}

std::string header_refusal(const unsigned char* data, std::size_t length) {
    if (length < BULLET_HEADER_SIZE)
        return "the data has " + with_thousands(length) + " bytes, fewer than the 12 of Bullet's header";
    if (std::memcmp(data, "BULLET", 6) != 0) return "the data does not start with Bullet's tag \"BULLET\"";
    return "the header's version, bytes 9 to 11, is not three digits";
}

std::string chunk_refusal(const ByteRange& data, const BulletHeader& header, const std::vector<Chunk>& walked) {
    const std::size_t offset =
        walked.empty() ? BULLET_HEADER_SIZE : walked.back().body + walked.back().length;
    const std::string place = "chunk " + std::to_string(walked.size()) + " at byte " + with_thousands(offset);
    const std::string file_size = "the file has " + with_thousands(data.size);
    std::int32_t length = 0;
    if (!fits(data, offset, chunk_header_size(header)) || !read_i32(data, offset + 4, length))
        return place + ": its header of " + std::to_string(chunk_header_size(header)) + " bytes runs past the end; " +
               file_size;
    if (length < 0) return place + " claims a negative length, " + std::to_string(length);
    return place + " claims " + with_thousands(static_cast<std::size_t>(length)) + " bytes; " + file_size;
}

std::string dna_place_refusal(const std::vector<Chunk>& walked) {
    std::size_t dna_chunks = 0;
    for (const Chunk& chunk : walked) dna_chunks += has_code(chunk, "DNA1") || has_code(chunk, "SDNA");
    if (dna_chunks == 0) return "no DNA chunk (DNA1) among its " + std::to_string(walked.size()) + " chunks";
    return "it holds " + std::to_string(dna_chunks) + " DNA chunks, where Bullet writes one";
}

}  // namespace morvex

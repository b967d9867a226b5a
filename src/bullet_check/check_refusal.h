// Why the check refuses Bullet data, in words for the user: which rule, and
// where in the data. The reasons of the framing name the chunk and its byte;
// those of the DNA and the records name the rule.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bullet_check/bullet_chunks.h"

namespace morvex {

// 18184 as "18,184".
std::string with_thousands(std::size_t number);

std::string header_refusal(const unsigned char* data, std::size_t length);

// The chunk after the walked ones, which the walk could not read.
std::string chunk_refusal(const ByteRange& data, const BulletHeader& header, const std::vector<Chunk>& walked);

std::string dna_place_refusal(const std::vector<Chunk>& walked);

}  // namespace morvex

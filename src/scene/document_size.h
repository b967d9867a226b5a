// About how many bytes the Python document of a Scene's elements takes, so
// that a conversion can refuse a document that would fill the memory before
// it makes it. Measured with tracemalloc on CPython 3.11, 64-bit, rounded up:
// a body of a box or sphere takes 1.7 KB, a hull point or mesh vertex (a list
// of three floats) 160 bytes, a mesh index beyond the small ints 36 bytes.
#pragma once

#include <cstddef>
#include <string>

#include "scene/scene.h"

namespace morvex {

constexpr std::size_t DOCUMENT_ELEMENT_BYTES = 2048;  // a body or constraint, without its name and lists
constexpr std::size_t DOCUMENT_POINT_BYTES = 160;
constexpr std::size_t DOCUMENT_INDEX_BYTES = 36;

std::size_t document_bytes(const std::string& name, const Body& body);
std::size_t document_bytes(const std::string& name, const Constraint& constraint);

}  // namespace morvex

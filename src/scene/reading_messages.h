// The faults a scene document can have, worded once: the reader of Python
// documents and the reader of JSON text report the same fault in the same
// words, after the same JSON path.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace morvex {

// The Python exception a fault is raised as.
enum class FaultType { type_error, value_error };

// Float triples, bases and coordinate systems have this many items.
constexpr std::size_t TRIPLE_LENGTH = 3;
constexpr std::uint32_t MAX_INDEX = 4294967295U;

std::string type_expected_message(const char* expected_type, const char* found_type);
std::string required_element_message(const char* key);
std::string triple_length_message();
std::string index_range_message();
std::string integer_range_message();
std::string compound_depth_message();
// The text is quoted whole, NULs included.
std::string unknown_enum_message(std::string_view text);
constexpr const char INVALID_UTF8_MESSAGE[] = "String is not valid UTF-8";
constexpr const char MESH_FORM_CONFLICT_MESSAGE[] = "a mesh is either \"gimpact\" or \"scaled_bvh\", not both";

// "/" before each path element (outermost first), then ": ", then the message.
std::string fault_text(const std::deque<std::string>& path, const std::string& message);

}  // namespace morvex

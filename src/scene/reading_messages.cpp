#include "scene/reading_messages.h"

#include "scene/format_text.h"
#include "scene/scene.h"

namespace morvex {

std::string type_expected_message(const char* expected_type, const char* found_type) {
    return format_text("Object of type %s expected, but got %s", expected_type, found_type);
}

std::string required_element_message(const char* key) { return format_text("Required element '%s' not found", key); }

std::string triple_length_message() {
    return format_text("Expected list of exactly %d floats", static_cast<int>(TRIPLE_LENGTH));
}

std::string index_range_message() {
    // %lu needs an unsigned long argument, and std::uint32_t may be a narrower type, hence the
    // cast.
    return format_text("Index out of range 0..%lu", static_cast<unsigned long>(MAX_INDEX));
}

std::string integer_range_message() { return "Integer out of range -2147483648..2147483647"; }

std::string compound_depth_message() {
    return format_text("Compound shapes nested deeper than %d are not supported", MAX_COMPOUND_DEPTH);
}

// Concatenated rather than formatted: a NUL would end a formatted text.
std::string unknown_enum_message(std::string_view text) { return "Unknown enum value '" + std::string(text) + "'"; }

std::string fault_text(const std::deque<std::string>& path, const std::string& message) {
    // The path bodies, crate, mass gives "/bodies/crate/mass: " and the message; an empty path
    // gives ": " and the message.
    std::string text;
    for (const std::string& element : path) text += "/" + element;
    return text + ": " + message;
}

}  // namespace morvex

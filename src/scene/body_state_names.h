// The document names of Bullet's collision flags, activation states and
// anisotropic friction modes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvex {

struct NamedValue {
    const char* name;
    std::int32_t value;
};

// Each bit Bullet 3.24 defines, lowest first.
extern const NamedValue COLLISION_FLAG_NAMES[11];
extern const NamedValue ACTIVATION_STATE_NAMES[6];
extern const NamedValue ANISOTROPIC_FRICTION_MODE_NAMES[3];

// The value of the name in the table, or false.
template <std::size_t Count>
bool value_named(const NamedValue (&table)[Count], std::string_view name, std::int32_t& value) {
    for (const NamedValue& entry : table)
        if (name == entry.name) {
            value = entry.value;
            return true;
        }
    return false;
}

// The value of the name among the table's count entries, or false.
inline bool value_of_name(const NamedValue* table, std::size_t count, std::string_view name, std::int32_t& value) {
    for (std::size_t i = 0; i < count; ++i)
        if (name == table[i].name) {
            value = table[i].value;
            return true;
        }
    return false;
}

// The name of the value in the table, or nullptr.
template <std::size_t Count>
const char* name_of_value(const NamedValue (&table)[Count], std::int32_t value) {
    for (const NamedValue& entry : table)
        if (entry.value == value) return entry.name;
    return nullptr;
}

}  // namespace morvex

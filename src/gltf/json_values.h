// Optional members of glTF's JSON objects, with the value glTF gives one
// that is absent (or not of the type).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <simdjson.h>

namespace morvex {

template <typename T>
T value_or(simdjson::simdjson_result<simdjson::dom::element> member, T fallback) {
    T value = fallback;
    return member.get(value) == simdjson::SUCCESS ? value : fallback;
}

// `Object` is an element or the result of a lookup, which may have failed.
template <typename Object>
double number_or(Object object, const char* key, double fallback) {
    return value_or<double>(object[key], fallback);
}

template <typename Object>
std::uint64_t unsigned_or(Object object, const char* key, std::uint64_t fallback) {
    return value_or<std::uint64_t>(object[key], fallback);
}

// A size or offset of glTF: the fallback where absent; false where present
// but not a whole number from 0 to 2^64 - 1.
inline bool size_or(simdjson::dom::element object, const char* key, std::uint64_t fallback, std::uint64_t& value) {
    const auto member = object[key];
    if (member.error() == simdjson::NO_SUCH_FIELD) {
        value = fallback;
        return true;
    }
    return member.get(value) == simdjson::SUCCESS;
}

// The items of an array, for lookups by index in constant time (simdjson's
// at() walks the array from its start).
inline std::vector<simdjson::dom::element> items_of(simdjson::simdjson_result<simdjson::dom::element> value) {
    std::vector<simdjson::dom::element> items;
    simdjson::dom::array array;
    if (value.get(array) != simdjson::SUCCESS) return items;
    items.reserve(array.size());
    for (simdjson::dom::element item : array) items.push_back(item);
    return items;
}

inline bool item_at(const std::vector<simdjson::dom::element>& items, std::uint64_t index,
                    simdjson::dom::element& item) {
    if (index >= items.size()) return false;
    item = items[index];
    return true;
}

}  // namespace morvex

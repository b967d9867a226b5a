// Optional members of glTF's JSON objects, with the value glTF gives one
// that is absent (or not of the type).
#pragma once

#include <cstdint>
#include <string_view>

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

}  // namespace morvex

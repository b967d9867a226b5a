#include "json_text/text_reader.h"

#include <cmath>
#include <unordered_map>
#include <utility>

#include "scene/entry_names.h"

namespace morvex {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Both integer types are "int", as Python has just one. Null leaves the switch for the return at
// the end.
const char* python_type_name(element_type type) {
    switch (type) {
    case element_type::ARRAY:
        return "list";
    case element_type::OBJECT:
        return "dict";
    case element_type::INT64:
    case element_type::UINT64:
        return "int";
    case element_type::DOUBLE:
        return "float";
    case element_type::STRING:
        return "str";
    case element_type::BOOL:
        return "bool";
    case element_type::NULL_VALUE:
        break;
    }
    return "NoneType";
}

// Must succeed before read_items fills a three-element array, because read_items itself knows no
// bound. The type is tested first, so a string is reported as a wrong type and not as a wrong
// length.
bool check_triple(TextReader& reader) {
    if (!check_type(reader, element_type::ARRAY)) return false;
    if (reader.current.get_array().value_unsafe().size() == TRIPLE_LENGTH) return true;
    return fail(reader, FaultType::type_error, triple_length_message());
}

// A whole float at an index position is the int `load` makes of it; bools
// are ints in Python.
bool read_index(TextReader& reader, std::uint32_t& index) {
    const element value = reader.current;
    switch (value.type()) {
    case element_type::BOOL:
        index = value.get_bool().value_unsafe() ? 1 : 0;
        return true;
    case element_type::INT64: {
        const std::int64_t number = value.get_int64().value_unsafe();
        // A break in this switch leads to the range fault at the end; wrong types return their own
        // fault directly.
        if (number < 0 || number > static_cast<std::int64_t>(MAX_INDEX)) break;
        index = static_cast<std::uint32_t>(number);
        return true;
    }
    // simdjson gives this type only to integers above the int64 range, which no index reaches.
    case element_type::UINT64:
        break;
    case element_type::DOUBLE: {
        const double number = value.get_double().value_unsafe();
        // 2.0 goes on as index 2, while 2.5 gets the type fault: the value is a double, so
        // check_type against INT64 is sure to fail and record it.
        if (!std::isfinite(number) || std::trunc(number) != number) return check_type(reader, element_type::INT64);
        // Tested before the cast, since converting a double outside the target's range is
        // undefined.
        if (!(number >= 0.0 && number <= static_cast<double>(MAX_INDEX))) break;
        index = static_cast<std::uint32_t>(number);
        return true;
    }
    default:
        return check_type(reader, element_type::INT64);
    }
    return fail(reader, FaultType::value_error, index_range_message());
}

// Names mostly come in order, as the writers give them: keys that keep
// rising hold no two equal ones.
bool keys_rise(const std::vector<simdjson::dom::key_value_pair>& fields) {
    // The comparison is strict, so equal neighbours fail it as well as falling ones. Objects with
    // no field or one field pass.
    for (std::size_t i = 1; i < fields.size(); ++i)
        if (!(fields[i - 1].key < fields[i].key)) return false;
    return true;
}

}  // namespace

bool fail(TextReader& reader, FaultType type, std::string message) {
    // The path is left alone here: the callers add their key or index in front as the failure
    // travels outwards.
    reader.fault_type = type;
    reader.message = std::move(message);
    return false;
}

const char* python_type_name(element value) { return python_type_name(value.type()); }

bool check_type(TextReader& reader, element_type type) {
    const element_type found = reader.current.type();
    // INT64 as the wanted type stands for any int. An int does not pass for DOUBLE, which is why
    // read_double takes the integer types itself before it comes here.
    const bool is_int = found == element_type::INT64 || found == element_type::UINT64;
    if (found == type || (type == element_type::INT64 && is_int)) return true;
    return fail(reader, FaultType::type_error, type_expected_message(python_type_name(type), python_type_name(found)));
}

bool lookup(TextReader& reader, std::string_view key, element& value) {
    if (!check_type(reader, element_type::OBJECT)) return false;
    bool found = false;
    const simdjson::dom::object object = reader.current.get_object().value_unsafe();
    // Runs on after a match, so that a later equal key replaces the value: {"a":1,"a":2} gives 2.
    // Without a match the value is left as it was.
    for (const simdjson::dom::key_value_pair field : object) {
        if (field.key == key) {
            value = field.value;
            found = true;
        }
    }
    return found;
}

// The keys and values still refer to the parsed document, so the result must not outlive it.
std::vector<simdjson::dom::key_value_pair> distinct_fields(simdjson::dom::object object) {
    std::vector<simdjson::dom::key_value_pair> fields;
    fields.reserve(object.size());
    for (const simdjson::dom::key_value_pair field : object) fields.push_back(field);
    if (keys_rise(fields)) return fields;
    // Each key's first place gets its last value; later places are dropped.
    std::unordered_map<std::string_view, std::size_t> first_places;
    std::vector<simdjson::dom::key_value_pair> distinct;
    for (const simdjson::dom::key_value_pair& field : fields) {
        // emplace keeps an existing entry, and distinct.size() is the place the field will take if
        // it is new. For a:1, b:2, a:3 the second "a" finds place 0 and the result is a:3, b:2.
        const auto placed = first_places.emplace(field.key, distinct.size());
        if (placed.second)
            distinct.push_back(field);
        else
            distinct[placed.first->second].value = field.value;
    }
    return distinct;
}

bool read_double(TextReader& reader, double& value) {
    switch (reader.current.type()) {
    case element_type::DOUBLE:
        value = reader.current.get_double().value_unsafe();
        return true;
    case element_type::INT64:
        // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
        value = static_cast<double>(reader.current.get_int64().value_unsafe());
        return true;
    case element_type::UINT64:
        value = static_cast<double>(reader.current.get_uint64().value_unsafe());
        return true;
    default:
        // Sure to fail, as the value is no double. Bools end here too, although read_index takes
        // them.
        return check_type(reader, element_type::DOUBLE);
    }
}

bool read_double3(TextReader& reader, Vec3& value) {
    double components[TRIPLE_LENGTH];
    if (!check_triple(reader) || !read_items(reader, read_double, components)) return false;
    value = {components[0], components[1], components[2]};
    return true;
}

bool read_int32(TextReader& reader, std::int32_t& value) {
    const element current = reader.current;
    switch (current.type()) {
    case element_type::BOOL:
        value = current.get_bool().value_unsafe() ? 1 : 0;
        return true;
    case element_type::INT64: {
        const std::int64_t number = current.get_int64().value_unsafe();
        if (number < INT32_MIN || number > INT32_MAX) break;
        value = static_cast<std::int32_t>(number);
        return true;
    }
    case element_type::UINT64:
        break;
    case element_type::DOUBLE: {
        const double number = current.get_double().value_unsafe();
        if (std::trunc(number) != number) return check_type(reader, element_type::INT64);
        if (!(number >= INT32_MIN && number <= INT32_MAX)) break;
        value = static_cast<std::int32_t>(number);
        return true;
    }
    default:
        return check_type(reader, element_type::INT64);
    }
    return fail(reader, FaultType::value_error, integer_range_message());
}

bool read_flag(TextReader& reader, bool& value) {
    if (!check_type(reader, element_type::BOOL)) return false;
    value = reader.current.get_bool().value_unsafe();
    return true;
}

bool read_flag3(TextReader& reader, Flags3& flags) {
    bool items[TRIPLE_LENGTH];
    if (!check_triple(reader) || !read_items(reader, read_flag, items)) return false;
    flags = {items[0], items[1], items[2]};
    return true;
}

bool read_named_value(TextReader& reader, const NamedValue* table, std::size_t count, std::int32_t& value) {
    std::string_view text;
    if (!read_text(reader, text)) return false;
    if (value_of_name(table, count, text, value)) return true;
    return fail(reader, FaultType::value_error, unknown_enum_message(text));
}

bool read_named_bits(TextReader& reader, const NamedValue* table, std::size_t count, std::int32_t& bits) {
    if (!check_type(reader, element_type::ARRAY)) return false;
    bits = 0;
    std::size_t index = 0;
    const simdjson::dom::array items = reader.current.get_array().value_unsafe();
    for (const element item : items) {
        std::int32_t bit = 0;
        const element list = reader.current;
        reader.current = item;
        const bool named = read_named_value(reader, table, count, bit);
        reader.current = list;
        if (!named) {
            reader.path.push_front(std::to_string(index));
            return false;
        }
        bits |= bit;
        ++index;
    }
    return true;
}

bool read_string(TextReader& reader, std::string& value) {
    std::string_view text;
    if (!read_text(reader, text)) return false;
    // The view points into the parsed document; the assignment gives the caller a string of its
    // own.
    value = cut_name(text);
    return true;
}

// Read into floats: the narrowing is the storage's own.
bool read_float3(TextReader& reader, Vec3& value) {
    // Read into a local array first, so a fault in any component leaves the value untouched.
    float components[TRIPLE_LENGTH];
    if (!check_triple(reader) || !read_items(reader, read_number<float>, components)) return false;
    value = {components[0], components[1], components[2]};
    return true;
}

// A bad third number in the second row adds "2" and then "1" in front of it, which makes the path
// 1, 2. Rows are read in place, so those before the fault are already overwritten.
bool read_basis(TextReader& reader, Vec3 (&basis)[3]) {
    return check_triple(reader) && read_items(reader, read_float3, basis);
}

bool read_float3_list(TextReader& reader, std::vector<Vec3>& values) {
    if (!check_type(reader, element_type::ARRAY)) return false;
    values.assign(reader.current.get_array().value_unsafe().size(), Vec3{});
    return read_items(reader, read_float3, values.data());
}

bool read_index_list(TextReader& reader, std::vector<std::uint32_t>& indices) {
    if (!check_type(reader, element_type::ARRAY)) return false;
    indices.assign(reader.current.get_array().value_unsafe().size(), 0);
    return read_items(reader, read_index, indices.data());
}

bool read_coordinate_system(TextReader& reader, CoordinateSystem& value) {
    // As in read_float3, the destination changes only when all three names are known.
    AxisDirection directions[TRIPLE_LENGTH];
    if (!check_triple(reader) || !read_items(reader, read_enum<AxisDirection>, directions)) return false;
    value = {directions[0], directions[1], directions[2]};
    return true;
}

// simdjson refuses escapes of lone surrogates.
bool read_text(TextReader& reader, std::string_view& text) {
    if (!check_type(reader, element_type::STRING)) return false;
    text = reader.current.get_string().value_unsafe();
    return true;
}

}  // namespace morvex

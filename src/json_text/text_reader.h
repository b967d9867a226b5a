// The reading context that walks a JSON text parsed by simdjson: it stands on
// one value at a time and, at the first fault, records its type, message and
// path. Values are checked as the Python document reader checks the value
// `load` makes of the same text: objects are dicts, arrays lists, strings
// strs, true and false bools, null None; numbers are ints or floats as they
// are written, except that an int at a float position is a float and a whole
// float at an index position an int. Of two equal keys in an object the last
// one's value counts, at the place of the first, as in json.loads.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "scene/body_state_names.h"
#include "scene/enum_names.h"
#include "scene/reading_messages.h"
#include "scene/scene.h"

namespace morvex {

struct TextReader {
    simdjson::dom::element current;
    FaultType fault_type = FaultType::value_error;
    std::deque<std::string> path;  // outermost element first
    std::string message;
    // Where entries read whole add the lines of their doubtful values; none
    // are looked for without it.
    std::vector<std::string>* doubtful_values = nullptr;
    DocumentSchema schema = DocumentSchema::physics_01;  // of the document, once its "$schema" is read
    int compound_depth = 0;                               // of the shape under reading
};

template <typename Value>
using TextValueReader = bool (*)(TextReader& reader, Value& destination);

// Records the fault. Always false, so that a reader can end with it.
bool fail(TextReader& reader, FaultType type, std::string message);

// The Python type name of what `load` makes of the value.
const char* python_type_name(simdjson::dom::element value);

// Fails with a type fault unless reader.current is of the type.
bool check_type(TextReader& reader, simdjson::dom::element_type type);

// The value of the last field of the object under reader.current with the
// key; false when there is none, or when the current value is no object,
// which records a fault (reader.message tells the two apart).
bool lookup(TextReader& reader, std::string_view key, simdjson::dom::element& value);

// The fields of an object with the keys each first appears in, in that
// order, and of each key the last value.
std::vector<simdjson::dom::key_value_pair> distinct_fields(simdjson::dom::object object);

template <typename Value>
bool read_value(TextReader& reader, simdjson::dom::element value, TextValueReader<Value> read, Value& destination) {
    const simdjson::dom::element parent = reader.current;
    reader.current = value;
    const bool read_whole = read(reader, destination);
    reader.current = parent;
    return read_whole;
}

template <typename Value>
bool read_element(TextReader& reader, const char* key, simdjson::dom::element value, TextValueReader<Value> read,
                  Value& destination) {
    if (read_value(reader, value, read, destination)) return true;
    reader.path.push_front(key);
    return false;
}

// A key that may be absent; `present` says whether it was there.
template <typename Value>
bool read_present(TextReader& reader, const char* key, TextValueReader<Value> read, Value& destination,
                  bool& present) {
    simdjson::dom::element value;
    present = lookup(reader, key, value);
    if (present) return read_element(reader, key, value, read, destination);
    return reader.message.empty();
}

template <typename Value>
bool read_required(TextReader& reader, const char* key, TextValueReader<Value> read, Value& destination) {
    simdjson::dom::element value;
    if (lookup(reader, key, value)) return read_element(reader, key, value, read, destination);
    if (!reader.message.empty()) return false;
    return fail(reader, FaultType::value_error, required_element_message(key));
}

// A key that may be absent, which stands for the default. null is present,
// and fails the reader's type check.
template <typename Value>
bool read_optional(TextReader& reader, const char* key, TextValueReader<Value> read, Value& destination,
                   const Value& default_value) {
    simdjson::dom::element value;
    if (lookup(reader, key, value)) return read_element(reader, key, value, read, destination);
    if (!reader.message.empty()) return false;
    destination = default_value;
    return true;
}

// Item i of the array under reader.current into items[i], in index order.
template <typename Item>
bool read_items(TextReader& reader, TextValueReader<Item> read, Item* items) {
    std::size_t index = 0;
    const simdjson::dom::array array = reader.current.get_array().value_unsafe();
    for (const simdjson::dom::element item : array) {
        if (!read_value(reader, item, read, items[index])) {
            reader.path.push_front(std::to_string(index));
            return false;
        }
        ++index;
    }
    return true;
}

// The number under reader.current as `load` gives it to a float position.
bool read_double(TextReader& reader, double& value);

// The number stored narrowed to 32 bits, whatever the field's own type.
template <typename Number>
bool read_number(TextReader& reader, Number& value) {
    double number = 0.0;
    if (!read_double(reader, number)) return false;
    value = static_cast<float>(number);
    return true;
}

// A triple of numbers kept in doubles, as angles are.
bool read_double3(TextReader& reader, Vec3& value);
// An int of 32 bits where the schema has an integer: `load` makes a whole
// float there an int, and a bool is an int in Python.
bool read_int32(TextReader& reader, std::int32_t& value);
// true or false, and three of them.
bool read_flag(TextReader& reader, bool& value);
bool read_flag3(TextReader& reader, Flags3& flags);

bool read_string(TextReader& reader, std::string& value);
bool read_float3(TextReader& reader, Vec3& value);
bool read_basis(TextReader& reader, Vec3 (&basis)[3]);
bool read_float3_list(TextReader& reader, std::vector<Vec3>& values);
bool read_index_list(TextReader& reader, std::vector<std::uint32_t>& indices);
bool read_coordinate_system(TextReader& reader, CoordinateSystem& value);

// The text of a string; simdjson has checked its UTF-8.
bool read_text(TextReader& reader, std::string_view& text);

// A string naming an entry of the table, and an array of such strings whose
// values are or-ed together.
bool read_named_value(TextReader& reader, const NamedValue* table, std::size_t count, std::int32_t& value);
bool read_named_bits(TextReader& reader, const NamedValue* table, std::size_t count, std::int32_t& bits);

// A string naming an entry of the enumeration's table.
template <typename Enum>
bool read_enum(TextReader& reader, Enum& value) {
    std::string_view text;
    if (!read_text(reader, text)) return false;
    if (from_name(text, value)) return true;
    return fail(reader, FaultType::value_error, unknown_enum_message(text));
}

}  // namespace morvex

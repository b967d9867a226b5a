// The reading context that walks a Python document: it stands on one value at
// a time, checks the Python type of everything it touches and, at the first
// failure, records the exception type, the message and the path to the value.
//
// Every operation returns false once a failure is recorded. A dict look-up
// may run Python code (the __eq__ of a key of a str subclass) that changes the
// document and drops what the reader stands on, so the reader holds a
// reference to each value for the span of its reading. Keys are looked up
// through the interned key strings of DocumentKeys.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "document/document_keys.h"
#include "document/py_ref.h"
#include "scene/body_state_names.h"
#include "scene/entry_names.h"
#include "scene/reading_messages.h"
#include "scene/scene.h"

namespace morvex {

struct DocumentReader {
    DocumentReader(PyObject* document, const DocumentKeys& keys) : current(document), keys(keys) {}

    PyObject* current;               // the value under reading, held by read_value
    const DocumentKeys& keys;
    PyObject* error_type = nullptr;  // PyExc_TypeError or PyExc_ValueError once failed
    std::deque<std::string> path;    // outermost element first
    std::string message;
    // The failure is the Python exception already set, raised by Python code
    // the reader ran (error_type is its type); it is raised as it is.
    bool exception_set = false;
    DocumentSchema schema = DocumentSchema::physics_01;  // of the document, once its "$schema" is read
    int compound_depth = 0;                               // of the shape under reading
    const ConstraintKeys* constraint_keys = nullptr;      // while physics-02 constraints are read
};

// Reads the value under reader.current into the destination.
template <typename Value>
using ValueReader = bool (*)(DocumentReader& reader, Value& destination);

// "/" before each path element, then ": ", then the message.
std::string error_text(const DocumentReader& reader);

// Records the failure. Always false, so that a reader can end with it.
bool fail(DocumentReader& reader, PyObject* type, std::string message);

// Records the Python exception that is set as the failure. Always false.
bool fail_with_exception(DocumentReader& reader);

// Path elements are prepended while a failure travels outward.
void push_key(DocumentReader& reader, std::string key);
void push_index(DocumentReader& reader, Py_ssize_t index);

// Fails with TypeError unless reader.current is of the type or a subtype.
bool check_type(DocumentReader& reader, PyTypeObject* type);

// The value under the key of the dict under reader.current, or nullptr. An
// absent key records nothing: error_type tells absence from failure. The
// value is borrowed from the dict and must be held before Python code runs.
PyObject* lookup(DocumentReader& reader, const PyRef& key);

// The text of one of the reader's keys, for paths and messages.
const char* key_text(const PyRef& key);

// The whole UTF-8 text of a str, NULs included; fails with ValueError for a
// str that has none (lone surrogates). The text lives as long as the str.
bool read_utf8(DocumentReader& reader, PyObject* text_object, std::string_view& text);

// Stands on the value, holding a reference to it, while reading it.
template <typename Value>
bool read_value(DocumentReader& reader, PyObject* value, ValueReader<Value> read, Value& destination) {
    Py_INCREF(value);
    const PyRef held(value);
    PyObject* parent = reader.current;
    reader.current = value;
    const bool read_whole = read(reader, destination);
    reader.current = parent;
    return read_whole;
}

// A key that was found: it joins the path when its value fails.
template <typename Value>
bool read_element(DocumentReader& reader, const PyRef& key, PyObject* value, ValueReader<Value> read,
                  Value& destination) {
    if (read_value(reader, value, read, destination)) return true;
    push_key(reader, key_text(key));
    return false;
}

// A key of the dict under reader.current that must be present.
template <typename Value>
bool read_required(DocumentReader& reader, const PyRef& key, ValueReader<Value> read, Value& destination) {
    PyObject* value = lookup(reader, key);
    if (value) return read_element(reader, key, value, read, destination);
    if (reader.error_type) return false;
    return fail(reader, PyExc_ValueError, required_element_message(key_text(key)));
}

// A key that may be absent, which stands for the default. A key present with
// None is present, and None fails the reader's type check.
template <typename Value>
bool read_optional(DocumentReader& reader, const PyRef& key, ValueReader<Value> read, Value& destination,
                   const Value& default_value) {
    PyObject* value = lookup(reader, key);
    if (value) return read_element(reader, key, value, read, destination);
    if (reader.error_type) return false;
    destination = default_value;
    return true;
}

// Item i of the list under reader.current into items[i], in index order.
// Items are lists, floats, ints and strs: reading them runs no Python code,
// so the list keeps its length throughout.
template <typename Item>
bool read_items(DocumentReader& reader, ValueReader<Item> read, Item* items) {
    PyObject* list = reader.current;
    Py_ssize_t count = PyList_GET_SIZE(list);
    for (Py_ssize_t index = 0; index < count; ++index) {
        if (!read_value(reader, PyList_GET_ITEM(list, index), read, items[index])) {
            push_index(reader, index);
            return false;
        }
    }
    return true;
}

bool read_float(DocumentReader& reader, double& value);
bool read_int32(DocumentReader& reader, std::int32_t& value);
bool read_string(DocumentReader& reader, std::string& value);
bool read_float3(DocumentReader& reader, Vec3& value);
// Without narrowing to 32 bits: constraint angles, whose radians come back
// bit for bit, a body's local inertia, and the sizes a box's or cylinder's
// record dimensions are taken from.
bool read_double(DocumentReader& reader, double& value);
bool read_double3(DocumentReader& reader, Vec3& value);
bool read_basis(DocumentReader& reader, Vec3 (&basis)[3]);
bool read_float3_list(DocumentReader& reader, std::vector<Vec3>& values);
bool read_index_list(DocumentReader& reader, std::vector<std::uint32_t>& indices);
bool read_coordinate_system(DocumentReader& reader, CoordinateSystem& value);

// A str naming an entry of the table, and a list of such strs whose values
// are or-ed together.
bool read_named_value(DocumentReader& reader, const NamedValue* table, std::size_t count, std::int32_t& value);
bool read_named_bits(DocumentReader& reader, const NamedValue* table, std::size_t count, std::int32_t& bits);

// A str naming an entry of the enumeration's table.
bool read_axis(DocumentReader& reader, Axis& value);
bool read_axis_direction(DocumentReader& reader, AxisDirection& value);
bool read_body_type(DocumentReader& reader, BodyType& value);
bool read_shape_type(DocumentReader& reader, ShapeType& value);
bool read_constraint_type(DocumentReader& reader, ConstraintType& value);

// True or False.
bool read_flag(DocumentReader& reader, bool& value);

}  // namespace morvex

#include "document/document_reader.h"

#include <utility>

#include "scene/enum_names.h"
#include "scene/reading_messages.h"

namespace morvex {
namespace {

// Float triples, bases and coordinate systems share the one length message.
bool check_triple(DocumentReader& reader) {
    if (!check_type(reader, &PyList_Type)) return false;
    if (PyList_GET_SIZE(reader.current) == static_cast<Py_ssize_t>(TRIPLE_LENGTH)) return true;
    return fail(reader, PyExc_TypeError, triple_length_message());
}

// The nearest float32: no range check, so 1e39 becomes infinity and NaN passes.
float narrow(double value) { return static_cast<float>(value); }

// The common triple of exact floats, read without the per-item machinery;
// false leaves any other triple to the checked reading.
bool read_exact_floats(PyObject* triple, float (&components)[TRIPLE_LENGTH]) {
    for (std::size_t index = 0; index < TRIPLE_LENGTH; ++index) {
        PyObject* item = PyList_GET_ITEM(triple, static_cast<Py_ssize_t>(index));
        if (!PyFloat_CheckExact(item)) return false;
        components[index] = narrow(PyFloat_AS_DOUBLE(item));
    }
    return true;
}

// A float stored in a float, so that the narrowing is the storage's own. A
// float subclass keeps its value in the float part, as PyFloat_AsDouble
// reads it.
bool read_narrowed(DocumentReader& reader, float& value) {
    if (!check_type(reader, &PyFloat_Type)) return false;
    value = narrow(PyFloat_AS_DOUBLE(reader.current));
    return true;
}

bool read_text(DocumentReader& reader, std::string_view& text) {
    return check_type(reader, &PyUnicode_Type) && read_utf8(reader, reader.current, text);
}

bool read_index(DocumentReader& reader, std::uint32_t& index) {
    if (!check_type(reader, &PyLong_Type)) return false;
    unsigned long value = PyLong_AsUnsignedLong(reader.current);
    // Negative and too large ints set OverflowError; the reader's ValueError takes its place.
    bool converted = !(value == static_cast<unsigned long>(-1) && PyErr_Occurred());
    if (!converted) PyErr_Clear();
    if (!converted || value > MAX_INDEX) {
        return fail(reader, PyExc_ValueError, index_range_message());
    }
    index = static_cast<std::uint32_t>(value);
    return true;
}

template <typename Enum>
bool read_enum(DocumentReader& reader, Enum& value) {
    std::string_view text;
    if (!read_text(reader, text)) return false;
    if (from_name(text, value)) return true;
    return fail(reader, PyExc_ValueError, unknown_enum_message(text));
}

}  // namespace

std::string error_text(const DocumentReader& reader) { return fault_text(reader.path, reader.message); }

bool fail(DocumentReader& reader, PyObject* type, std::string message) {
    reader.error_type = type;
    reader.message = std::move(message);
    return false;
}

bool fail_with_exception(DocumentReader& reader) {
    reader.error_type = PyErr_Occurred();
    reader.exception_set = true;
    return false;
}

void push_key(DocumentReader& reader, std::string key) { reader.path.push_front(std::move(key)); }

void push_index(DocumentReader& reader, Py_ssize_t index) { reader.path.push_front(std::to_string(index)); }

bool check_type(DocumentReader& reader, PyTypeObject* type) {
    if (PyObject_TypeCheck(reader.current, type)) return true;
    return fail(reader, PyExc_TypeError, type_expected_message(type->tp_name, Py_TYPE(reader.current)->tp_name));
}

// PyDict_GetItemString would swallow an exception raised by a key's __eq__.
PyObject* lookup(DocumentReader& reader, const PyRef& key) {
    if (!check_type(reader, &PyDict_Type)) return nullptr;
    PyObject* value = PyDict_GetItemWithError(reader.current, key.get());
    if (!value && PyErr_Occurred()) fail_with_exception(reader);
    return value;
}

// The keys are ASCII: their UTF-8 text is their own data and cannot fail.
const char* key_text(const PyRef& key) { return PyUnicode_AsUTF8(key.get()); }

bool read_utf8(DocumentReader& reader, PyObject* text_object, std::string_view& text) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text_object, &size);
    if (!data) {
        // The UnicodeEncodeError is dropped: the reader's failure is the only exception raised.
        PyErr_Clear();
        return fail(reader, PyExc_ValueError, INVALID_UTF8_MESSAGE);
    }
    text = std::string_view(data, static_cast<std::size_t>(size));
    return true;
}

bool read_float(DocumentReader& reader, double& value) {
    float narrowed;
    if (!read_narrowed(reader, narrowed)) return false;
    value = narrowed;
    return true;
}

bool read_int32(DocumentReader& reader, std::int32_t& value) {
    if (!check_type(reader, &PyLong_Type)) return false;
    int overflow = 0;
    const long number = PyLong_AsLongAndOverflow(reader.current, &overflow);
    if (number == -1 && PyErr_Occurred()) return fail_with_exception(reader);
    if (overflow != 0 || number < INT32_MIN || number > INT32_MAX)
        return fail(reader, PyExc_ValueError, integer_range_message());
    value = static_cast<std::int32_t>(number);
    return true;
}

bool read_string(DocumentReader& reader, std::string& value) {
    std::string_view text;
    if (!read_text(reader, text)) return false;
    value = cut_name(text);
    return true;
}

bool read_float3(DocumentReader& reader, Vec3& value) {
    float components[TRIPLE_LENGTH];
    if (!check_triple(reader)) return false;
    if (!read_exact_floats(reader.current, components) && !read_items(reader, read_narrowed, components)) return false;
    value = {components[0], components[1], components[2]};
    return true;
}

bool read_double(DocumentReader& reader, double& value) {
    if (!check_type(reader, &PyFloat_Type)) return false;
    value = PyFloat_AS_DOUBLE(reader.current);
    return true;
}

bool read_double3(DocumentReader& reader, Vec3& value) {
    double components[TRIPLE_LENGTH];
    if (!check_triple(reader) || !read_items(reader, read_double, components)) return false;
    value = {components[0], components[1], components[2]};
    return true;
}

bool read_basis(DocumentReader& reader, Vec3 (&basis)[3]) {
    return check_triple(reader) && read_items(reader, read_float3, basis);
}

bool read_float3_list(DocumentReader& reader, std::vector<Vec3>& values) {
    if (!check_type(reader, &PyList_Type)) return false;
    values.assign(static_cast<std::size_t>(PyList_GET_SIZE(reader.current)), Vec3{});
    return read_items(reader, read_float3, values.data());
}

bool read_index_list(DocumentReader& reader, std::vector<std::uint32_t>& indices) {
    if (!check_type(reader, &PyList_Type)) return false;
    indices.assign(static_cast<std::size_t>(PyList_GET_SIZE(reader.current)), 0);
    return read_items(reader, read_index, indices.data());
}

bool read_coordinate_system(DocumentReader& reader, CoordinateSystem& value) {
    AxisDirection directions[TRIPLE_LENGTH];
    if (!check_triple(reader) || !read_items(reader, read_axis_direction, directions)) return false;
    value = {directions[0], directions[1], directions[2]};
    return true;
}

bool read_named_value(DocumentReader& reader, const NamedValue* table, std::size_t count, std::int32_t& value) {
    std::string_view text;
    if (!read_text(reader, text)) return false;
    if (value_of_name(table, count, text, value)) return true;
    return fail(reader, PyExc_ValueError, unknown_enum_message(text));
}

bool read_named_bits(DocumentReader& reader, const NamedValue* table, std::size_t count, std::int32_t& bits) {
    if (!check_type(reader, &PyList_Type)) return false;
    bits = 0;
    PyObject* list = reader.current;
    for (Py_ssize_t index = 0; index < PyList_GET_SIZE(list); ++index) {
        std::int32_t bit = 0;
        reader.current = PyList_GET_ITEM(list, index);
        const bool named = read_named_value(reader, table, count, bit);
        reader.current = list;
        if (!named) {
            push_index(reader, index);
            return false;
        }
        bits |= bit;
    }
    return true;
}

bool read_axis(DocumentReader& reader, Axis& value) { return read_enum(reader, value); }
bool read_axis_direction(DocumentReader& reader, AxisDirection& value) { return read_enum(reader, value); }
bool read_body_type(DocumentReader& reader, BodyType& value) { return read_enum(reader, value); }
// physics-01 knows no shape kind after mesh.
bool read_shape_type(DocumentReader& reader, ShapeType& value) {
    if (!read_enum(reader, value)) return false;
    if (reader.schema == DocumentSchema::physics_02 || value <= LAST_PHYSICS_01_SHAPE) return true;
    return fail(reader, PyExc_ValueError, unknown_enum_message(to_name(value)));
}

bool read_constraint_type(DocumentReader& reader, ConstraintType& value) { return read_enum(reader, value); }

bool read_flag(DocumentReader& reader, bool& value) {
    if (!check_type(reader, &PyBool_Type)) return false;
    value = reader.current == Py_True;
    return true;
}

}  // namespace morvex

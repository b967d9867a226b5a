#include "document/value_writing.h"

#include <cstring>

#include "scene/format_text.h"

namespace morvex {
namespace {

// Lists are made at their final length and filled by position; the list takes
// over each item's reference.
template <typename Value, typename Maker>
PyRef make_list(const Value* values, std::size_t count, Maker make_item) {
    PyRef list(PyList_New(static_cast<Py_ssize_t>(count)));
    if (!list) return list;
    for (std::size_t i = 0; i < count; ++i) {
        PyObject* item = make_item(values[i]);
        if (!item) return PyRef();
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list;
}

PyObject* new_float(double value) { return PyFloat_FromDouble(value); }

PyObject* new_vec3(const Vec3& value) {
    PyRef list(PyList_New(3));
    if (!list) return nullptr;
    const double components[3] = {value.x, value.y, value.z};
    for (Py_ssize_t i = 0; i < 3; ++i) {
        PyObject* component = new_float(components[i]);
        if (!component) return nullptr;
        PyList_SET_ITEM(list.get(), i, component);
    }
    return list.release();
}

PyObject* new_index(std::uint32_t value) { return PyLong_FromUnsignedLong(value); }

PyObject* new_direction(AxisDirection value) { return make_enum_name(value).release(); }

}  // namespace

PyRef make_float(double value) { return PyRef(new_float(value)); }

PyRef make_integer(std::int32_t value) { return PyRef(PyLong_FromLong(value)); }

PyRef make_bit_names(const NamedValue* table, std::size_t count, std::int32_t bits) {
    PyRef names(PyList_New(0));
    for (std::size_t i = 0; names && i < count; ++i) {
        if (!(bits & table[i].value)) continue;
        PyRef name(PyUnicode_InternFromString(table[i].name));
        if (!name || PyList_Append(names.get(), name.get()) < 0) return PyRef();
    }
    return names;
}

PyRef make_flag(bool value) { return PyRef(PyBool_FromLong(value)); }

PyRef make_vec3(const Vec3& value) { return PyRef(new_vec3(value)); }

PyRef make_basis(const Vec3 (&basis)[3]) { return make_list(basis, 3, new_vec3); }

PyRef make_vec3_list(const std::vector<Vec3>& values) { return make_list(values.data(), values.size(), new_vec3); }

PyRef make_index_list(const std::vector<std::uint32_t>& values) {
    return make_list(values.data(), values.size(), new_index);
}

PyRef make_coordinate_system(const CoordinateSystem& coordinate_system) {
    const AxisDirection directions[3] = {coordinate_system.x, coordinate_system.y, coordinate_system.z};
    return make_list(directions, 3, new_direction);
}

PyRef make_text(const std::string& text) {
    return PyRef(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "strict"));
}

PyRef make_enum_text(const char* name, int value) {
    if (!name) {
        PyErr_SetString(PyExc_SystemError, format_text("Enumeration value %d has no name", value).c_str());
        return PyRef();
    }
    return PyRef(PyUnicode_DecodeASCII(name, static_cast<Py_ssize_t>(std::strlen(name)), "strict"));
}

bool set_item(PyObject* dict, const PyRef& key, PyRef value) {
    return value && PyDict_SetItem(dict, key.get(), value.get()) == 0;
}

}  // namespace morvex

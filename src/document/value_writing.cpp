#include "document/value_writing.h"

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
        // Returning here releases the list along with the items already placed; slots not yet
        // filled are null, which list deallocation allows.
        if (!item) return PyRef();
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list;
}

PyObject* new_vec3(const ValueCache& cache, const Vec3& value) {
    const double components[3] = {value.x, value.y, value.z};
    return make_list(components, 3, [&](double component) { return cache.new_float(component); }).release();
}

PyRef make_vec3_items(const ValueCache& cache, const Vec3* values, std::size_t count) {
    return make_list(values, count, [&](const Vec3& value) { return new_vec3(cache, value); });
}

PyObject* new_index(std::uint32_t value) { return PyLong_FromUnsignedLong(value); }

}  // namespace

PyRef make_float(const ValueCache& cache, double value) { return PyRef(cache.new_float(value)); }

PyRef make_integer(std::int32_t value) { return PyRef(PyLong_FromLong(value)); }

PyRef make_bit_names(const ValueCache& cache, const NamedValue* table, std::size_t count, std::int32_t bits) {
    PyRef names(PyList_New(0));
    for (std::size_t i = 0; names && i < count; ++i) {
        if (!(bits & table[i].value)) continue;
        PyRef name(cache.new_name(table[i].name));
        if (!name || PyList_Append(names.get(), name.get()) < 0) return PyRef();
    }
    return names;
}

PyRef make_flag(bool value) { return PyRef(PyBool_FromLong(value)); }

PyRef make_vec3(const ValueCache& cache, const Vec3& value) { return PyRef(new_vec3(cache, value)); }

PyRef make_basis(const ValueCache& cache, const Vec3 (&basis)[3]) { return make_vec3_items(cache, basis, 3); }

PyRef make_vec3_list(const ValueCache& cache, const std::vector<Vec3>& values) {
    return make_vec3_items(cache, values.data(), values.size());
}

PyRef make_index_list(const std::vector<std::uint32_t>& values) {
    return make_list(values.data(), values.size(), new_index);
}

PyRef make_coordinate_system(const ValueCache& cache, const CoordinateSystem& coordinate_system) {
    const AxisDirection directions[3] = {coordinate_system.x, coordinate_system.y, coordinate_system.z};
    return make_list(directions, 3,
                     [&](AxisDirection direction) { return make_enum_name(cache, direction).release(); });
}

PyRef make_text(const std::string& text) {
    return PyRef(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "strict"));
}

PyRef make_enum_text(const ValueCache& cache, const char* name, int value) {
    if (!name) {
        PyErr_SetString(PyExc_SystemError, format_text("Enumeration value %d has no name", value).c_str());
        return PyRef();
    }
    return PyRef(cache.new_name(name));
}

// PyDict_SetItem takes its own reference instead of stealing one, so the by-value PyRef drops the
// maker's on return. The null test comes first and leaves the maker's exception as it is.
bool set_item(PyObject* dict, const PyRef& key, PyRef value) {
    return value && PyDict_SetItem(dict, key.get(), value.get()) == 0;
}

}  // namespace morvex

// Scene values -> new Python objects for the document. Each maker returns an
// owned reference, or null with the Python exception set; floats and names
// come from the conversion's cache.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/py_ref.h"
#include "document/value_cache.h"
#include "scene/body_state_names.h"
#include "scene/enum_names.h"
#include "scene/scene.h"

namespace morvex {

PyRef make_float(const ValueCache& cache, double value);
PyRef make_integer(std::int32_t value);
// The names of the table's values that the bits hold, lowest first; bits
// without a name are not written.
PyRef make_bit_names(const ValueCache& cache, const NamedValue* table, std::size_t count, std::int32_t bits);
PyRef make_flag(bool value);
PyRef make_vec3(const ValueCache& cache, const Vec3& value);
// Row i is the local i-axis.
PyRef make_basis(const ValueCache& cache, const Vec3 (&basis)[3]);
PyRef make_vec3_list(const ValueCache& cache, const std::vector<Vec3>& values);
PyRef make_index_list(const std::vector<std::uint32_t>& values);
PyRef make_coordinate_system(const ValueCache& cache, const CoordinateSystem& coordinate_system);
// Strict UTF-8, as dict keys are decoded.
PyRef make_text(const std::string& text);

// The value's table name; a value without one raises SystemError.
PyRef make_enum_text(const ValueCache& cache, const char* name, int value);
template <typename Enum>
PyRef make_enum_name(const ValueCache& cache, Enum value) {
    return make_enum_text(cache, to_name(value), static_cast<int>(value));
}

// Puts the value into the dict under the key; the dict then holds the only
// reference. A null value (a maker that failed) is passed on as failure.
bool set_item(PyObject* dict, const PyRef& key, PyRef value);

}  // namespace morvex

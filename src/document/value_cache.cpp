#include "document/value_cache.h"

#include <cstring>

namespace morvex {
namespace {

constexpr unsigned FLOAT_SLOT_BITS = 12;

std::size_t float_slot(std::uint64_t bits) {
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - FLOAT_SLOT_BITS));
}

PyObject* new_reference(const PyRef& object) {
    Py_INCREF(object.get());
    return object.get();
}

}  // namespace

ValueCache::ValueCache() : floats_(std::size_t{1} << FLOAT_SLOT_BITS) {}

PyObject* ValueCache::new_float(double value) const {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    FloatSlot& slot = floats_[float_slot(bits)];
    if (slot.object && slot.bits == bits) return new_reference(slot.object);
    PyRef made(PyFloat_FromDouble(value));
    if (!made) return nullptr;
    slot.bits = bits;
    slot.object = std::move(made);
    return new_reference(slot.object);
}

// A scene names few values (body and shape types, axes): a short list is
// searched faster than any map.
PyObject* ValueCache::new_name(const char* name) const {
    for (const NameSlot& slot : names_)
        if (slot.name == name) return new_reference(slot.object);
    PyRef made(PyUnicode_InternFromString(name));
    if (!made) return nullptr;
    names_.push_back(NameSlot{name, std::move(made)});
    return new_reference(names_.back().object);
}

}  // namespace morvex

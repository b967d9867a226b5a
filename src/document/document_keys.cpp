#include "document/document_keys.h"

#include <iterator>

namespace morvex {
namespace {

struct KeyText {
    PyRef DocumentKeys::*key;
    const char* text;
};

constexpr KeyText KEY_TEXTS[] = {
    {&DocumentKeys::coordinate_system, "coordinate_system"},
    {&DocumentKeys::bodies, "bodies"},
    {&DocumentKeys::constraints, "constraints"},
    {&DocumentKeys::type, "type"},
    {&DocumentKeys::mass, "mass"},
    {&DocumentKeys::friction, "friction"},
    {&DocumentKeys::restitution, "restitution"},
    {&DocumentKeys::transform, "transform"},
    {&DocumentKeys::shape, "shape"},
    {&DocumentKeys::translation, "translation"},
    {&DocumentKeys::basis, "basis"},
    {&DocumentKeys::extents, "extents"},
    {&DocumentKeys::radius, "radius"},
    {&DocumentKeys::axis, "axis"},
    {&DocumentKeys::length, "length"},
    {&DocumentKeys::points, "points"},
    {&DocumentKeys::indices, "indices"},
    {&DocumentKeys::vertices, "vertices"},
    {&DocumentKeys::body_a_name, "body_a_name"},
    {&DocumentKeys::body_b_name, "body_b_name"},
    {&DocumentKeys::linear_limits, "linear_limits"},
    {&DocumentKeys::angular_limits, "angular_limits"},
    {&DocumentKeys::upper, "upper"},
    {&DocumentKeys::lower, "lower"},
};

// Every member has its text.
static_assert(sizeof(DocumentKeys) == std::size(KEY_TEXTS) * sizeof(PyRef));

}  // namespace

bool make_document_keys(DocumentKeys& keys) {
    for (const KeyText& key_text : KEY_TEXTS) {
        PyRef& key = keys.*key_text.key;
        key = PyRef(PyUnicode_InternFromString(key_text.text));
        if (!key) return false;
    }
    return true;
}

}  // namespace morvex

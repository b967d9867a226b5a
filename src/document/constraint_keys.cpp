#include "document/constraint_keys.h"

#include "scene/document_key_names.h"

namespace morvex {
namespace {

bool make_key(PyRef& key, const char* text) {
    key = PyRef(PyUnicode_InternFromString(text));
    return static_cast<bool>(key);
}

// A kind without keys has none to make.
template <typename Fields, std::size_t N>
bool make_kind_keys(PyRef (&keys)[N], const FieldKey<Fields> (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].key && !make_key(keys[i], table[i].key)) return false;
    return true;
}

}  // namespace

bool make_constraint_keys(ConstraintKeys& keys) {
    namespace names = key_names;
    return make_key(keys.frame_in_a, names::frame_in_a) && make_key(keys.frame_in_b, names::frame_in_b) &&
           make_key(keys.pivot_in_a, names::pivot_in_a) && make_key(keys.pivot_in_b, names::pivot_in_b) &&
           make_kind_keys(keys.state, STATE_KEYS) && make_kind_keys(keys.six_dof, SIX_DOF_KEYS) &&
           make_kind_keys(keys.hinge, HINGE_KEYS) && make_kind_keys(keys.point2point, POINT2POINT_KEYS) &&
           make_kind_keys(keys.slider, SLIDER_KEYS) && make_kind_keys(keys.cone_twist, CONE_TWIST_KEYS) &&
           make_kind_keys(keys.six_dof_spring, SIX_DOF_SPRING_KEYS) &&
           make_kind_keys(keys.six_dof_spring2, SIX_DOF_SPRING2_KEYS) && make_kind_keys(keys.fixed, FIXED_KEYS) &&
           make_kind_keys(keys.gear, GEAR_KEYS);
}

}  // namespace morvex

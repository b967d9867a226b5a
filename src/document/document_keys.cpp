#include "document/document_keys.h"

#include <iterator>

#include "scene/document_key_names.h"

namespace morvex {
namespace {

struct KeyText {
    // A pointer to member, so one constant table serves whichever DocumentKeys is being filled.
    PyRef DocumentKeys::*key;
    const char* text;
};

constexpr KeyText KEY_TEXTS[] = {
    {&DocumentKeys::coordinate_system, key_names::coordinate_system},
    {&DocumentKeys::bodies, key_names::bodies},
    {&DocumentKeys::constraints, key_names::constraints},
    {&DocumentKeys::type, key_names::type},
    {&DocumentKeys::mass, key_names::mass},
    {&DocumentKeys::friction, key_names::friction},
    {&DocumentKeys::restitution, key_names::restitution},
    {&DocumentKeys::transform, key_names::transform},
    {&DocumentKeys::shape, key_names::shape},
    {&DocumentKeys::translation, key_names::translation},
    {&DocumentKeys::basis, key_names::basis},
    {&DocumentKeys::extents, key_names::extents},
    {&DocumentKeys::radius, key_names::radius},
    {&DocumentKeys::axis, key_names::axis},
    {&DocumentKeys::length, key_names::length},
    {&DocumentKeys::points, key_names::points},
    {&DocumentKeys::indices, key_names::indices},
    {&DocumentKeys::vertices, key_names::vertices},
    {&DocumentKeys::body_a_name, key_names::body_a_name},
    {&DocumentKeys::body_b_name, key_names::body_b_name},
    {&DocumentKeys::linear_limits, key_names::linear_limits},
    {&DocumentKeys::angular_limits, key_names::angular_limits},
    {&DocumentKeys::upper, key_names::upper},
    {&DocumentKeys::lower, key_names::lower},
    {&DocumentKeys::schema, key_names::schema},
    {&DocumentKeys::world, key_names::world},
    {&DocumentKeys::gravity, key_names::gravity},
    {&DocumentKeys::solver, key_names::solver},
    {&DocumentKeys::spheres, key_names::spheres},
    {&DocumentKeys::children, key_names::children},
    {&DocumentKeys::margin, key_names::margin},
    {&DocumentKeys::scaling, key_names::scaling},
    {&DocumentKeys::gimpact, key_names::gimpact},
    {&DocumentKeys::scaled_bvh, key_names::scaled_bvh},
    {&DocumentKeys::mesh_scaling, key_names::mesh_scaling},
    {&DocumentKeys::center, key_names::center},
    {&DocumentKeys::normal, key_names::normal},
    {&DocumentKeys::constant, key_names::constant},
    {&DocumentKeys::anisotropic_friction, key_names::anisotropic_friction},
    {&DocumentKeys::anisotropic_friction_mode, key_names::anisotropic_friction_mode},
    {&DocumentKeys::collision_flags, key_names::collision_flags},
    {&DocumentKeys::activation_state, key_names::activation_state},
    {&DocumentKeys::collision_filter_group, key_names::collision_filter_group},
    {&DocumentKeys::collision_filter_mask, key_names::collision_filter_mask},
    {&DocumentKeys::local_inertia, key_names::local_inertia},
    {&DocumentKeys::collision_object, key_names::collision_object},
};

// Every member has its text.
static_assert(sizeof(DocumentKeys) ==
              (std::size(KEY_TEXTS) + SOLVER_NUMBER_COUNT + SOLVER_INTEGER_COUNT + MOTION_TRIPLE_COUNT +
               MOTION_NUMBER_COUNT + COLLISION_NUMBER_COUNT) *
                      sizeof(PyRef) +
                  sizeof(ConstraintKeys) + sizeof(ValueCache));

bool make_key(PyRef& key, const char* text) {
    key = PyRef(PyUnicode_InternFromString(text));
    return static_cast<bool>(key);
}

template <typename Owner, typename Value, std::size_t Count>
bool make_table_keys(PyRef (&keys)[Count], const MemberKey<Owner, Value> (&table)[Count]) {
    for (std::size_t i = 0; i < Count; ++i)
        if (!make_key(keys[i], table[i].key)) return false;
    return true;
}

}  // namespace

bool make_document_keys(DocumentKeys& keys) {
    for (const KeyText& key_text : KEY_TEXTS)
        if (!make_key(keys.*key_text.key, key_text.text)) return false;
    for (std::size_t i = 0; i < SOLVER_NUMBER_COUNT; ++i)
        if (!make_key(keys.solver_numbers[i], SOLVER_NUMBER_KEYS[i].key)) return false;
    for (std::size_t i = 0; i < SOLVER_INTEGER_COUNT; ++i)
        if (!make_key(keys.solver_integers[i], SOLVER_INTEGER_KEYS[i].key)) return false;
    return make_table_keys(keys.motion_triples, MOTION_TRIPLE_KEYS) &&
           make_table_keys(keys.motion_numbers, MOTION_NUMBER_KEYS) &&
           make_table_keys(keys.collision_numbers, COLLISION_NUMBER_KEYS);
}

}  // namespace morvex

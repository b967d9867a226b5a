#include "bullet_reading/mass_decoding.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "bullet_writing/body_inertia.h"

namespace morvex {
namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

template <typename Inverse>
bool is_record_inverse(const btVector3& own, const Inverse& record_inverse) {
    for (int i = 0; i < 3; ++i)
        if (!same_bits(static_cast<float>(record_inverse.m_floats[i]), own[i])) return false;
    return true;
}

// The inertia of the record's inverse, 0 for 0 of its sign.
template <typename Inverse>
void keep_local_inertia(const Inverse& record_inverse, BodyMotion& motion) {
    double inertia[3];
    for (int i = 0; i < 3; ++i) {
        const double inverse = record_inverse.m_floats[i];
        inertia[i] = inverse == 0.0 ? inverse : 1.0 / inverse;
    }
    motion.has_local_inertia = true;
    motion.local_inertia = {inertia[0], inertia[1], inertia[2]};
}

// The first of the masses, in 32 bits, whose inverse inertia the writer gives
// is the record's; the shape is built only for a mass that is not 0.
template <typename Inverse>
bool find_own_mass(const Shape& shape, const std::vector<float>& masses, const Inverse& record_inverse,
                   float& found) {
    BuiltShape built;
    bool built_once = false;
    const BuiltShape* inertia_shape = nullptr;
    for (const float mass : masses) {
        if (mass != 0.0f && !built_once) {
            built_once = true;
            if (build_inertia_shape(shape, built)) inertia_shape = &built;
        }
        if (is_record_inverse(own_inverse_inertia(inertia_shape, mass), record_inverse)) {
            found = mass;
            return true;
        }
    }
    return false;
}

// The decoded mass, then the floats next to it whose inverse, as
// btRigidBody::setMassProps computes it, is the record's too. A mass of 0,
// which decides the body's type, has none.
std::vector<float> masses_of_inverse(float mass, float inverse_mass) {
    std::vector<float> masses = {mass};
    if (mass == 0.0f || !std::isfinite(mass)) return masses;
    for (const float direction : {INFINITY, -INFINITY}) {
        float next = mass;
        for (int step = 0; step < 2; ++step) {
            next = std::nextafter(next, direction);
            if (1.0f / next == inverse_mass) masses.push_back(next);
        }
    }
    return masses;
}

}  // namespace

void decode_mass_properties(const btRigidBodyFloatData& record, Body& body) {
    float mass = 0.0f;
    if (find_own_mass(body.shape, masses_of_inverse(static_cast<float>(body.mass), record.m_inverseMass),
                      record.m_invInertiaLocal, mass))
        body.mass = mass;
    else
        keep_local_inertia(record.m_invInertiaLocal, body.motion);
}

void decode_mass_properties(const btRigidBodyDoubleData& record, Body& body) {
    float mass = 0.0f;
    if (!find_own_mass(body.shape, {static_cast<float>(body.mass)}, record.m_invInertiaLocal, mass))
        keep_local_inertia(record.m_invInertiaLocal, body.motion);
}

}  // namespace morvex

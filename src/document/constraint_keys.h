// The keys of a physics-02 constraint beyond physics-01's, interned once per
// conversion like the other keys, and only for a physics-02 document: no
// Python source holds them, so each conversion that makes them adds them to
// the interpreter's table of interned strings again, and removes them at its
// end. Each kind's keys are in the order of its table.
#pragma once

#include <iterator>

#include "document/py_ref.h"
#include "scene/constraint_fields.h"

namespace morvex {

struct ConstraintKeys {
    PyRef frame_in_a, frame_in_b, pivot_in_a, pivot_in_b;
    PyRef state[std::size(STATE_KEYS)];
    PyRef six_dof[std::size(SIX_DOF_KEYS)];
    PyRef hinge[std::size(HINGE_KEYS)];
    PyRef point2point[std::size(POINT2POINT_KEYS)];
    PyRef slider[std::size(SLIDER_KEYS)];
    PyRef cone_twist[std::size(CONE_TWIST_KEYS)];
    PyRef six_dof_spring[std::size(SIX_DOF_SPRING_KEYS)];
    PyRef six_dof_spring2[std::size(SIX_DOF_SPRING2_KEYS)];
    PyRef fixed[std::size(FIXED_KEYS)];
    PyRef gear[std::size(GEAR_KEYS)];
};

// On failure returns false with a Python exception set.
bool make_constraint_keys(ConstraintKeys& keys);

inline const PyRef* kind_keys(const ConstraintKeys& keys, const SixDofFields&) { return keys.six_dof; }
inline const PyRef* kind_keys(const ConstraintKeys& keys, const HingeFields&) { return keys.hinge; }
inline const PyRef* kind_keys(const ConstraintKeys& keys, const Point2PointFields&) { return keys.point2point; }
inline const PyRef* kind_keys(const ConstraintKeys& keys, const SliderFields&) { return keys.slider; }
inline const PyRef* kind_keys(const ConstraintKeys& keys, const ConeTwistFields&) { return keys.cone_twist; }
inline const PyRef* kind_keys(const ConstraintKeys& keys, const SixDofSpringFields&) { return keys.six_dof_spring; }
inline const PyRef* kind_keys(const ConstraintKeys& keys, const SixDofSpring2Fields&) { return keys.six_dof_spring2; }
inline const PyRef* kind_keys(const ConstraintKeys& keys, const FixedFields&) { return keys.fixed; }
inline const PyRef* kind_keys(const ConstraintKeys& keys, const GearFields&) { return keys.gear; }
inline const PyRef* kind_keys(const ConstraintKeys& keys, const ConstraintState&) { return keys.state; }

}  // namespace morvex

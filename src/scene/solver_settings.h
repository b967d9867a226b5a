// The solver settings of Bullet's world record that Bullet's importer
// applies, as a physics-02 document holds them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvex {

// Each solver setting once: X(document key, member of Bullet's
// btContactSolverInfo and of its records, Bullet's default). The defaults
// are those of a single-precision btContactSolverInfo, narrowed as it
// narrows them.
#define MORVEX_SOLVER_NUMBERS(X)                                                  \
    X(tau, m_tau, 0.6)                                                            \
    X(damping, m_damping, 1.0)                                                    \
    X(friction, m_friction, 0.3)                                                  \
    X(time_step, m_timeStep, 1.f / 60.f)                                          \
    X(restitution, m_restitution, 0.)                                             \
    X(max_error_reduction, m_maxErrorReduction, 20.)                              \
    X(sor, m_sor, 1.)                                                             \
    X(erp, m_erp, 0.2)                                                            \
    X(erp2, m_erp2, 0.2)                                                          \
    X(global_cfm, m_globalCfm, 0.)                                                \
    X(split_impulse_penetration_threshold, m_splitImpulsePenetrationThreshold, -.04f) \
    X(split_impulse_turn_erp, m_splitImpulseTurnErp, 0.1f)                        \
    X(linear_slop, m_linearSlop, 0.0)                                             \
    X(warm_starting_factor, m_warmstartingFactor, 0.85)                           \
    X(max_gyroscopic_force, m_maxGyroscopicForce, 100.f)                          \
    X(single_axis_rolling_friction_threshold, m_singleAxisRollingFrictionThreshold, 1e30f)

// Bullet's SOLVER_USE_WARMSTARTING | SOLVER_SIMD is 4 | 256.
#define MORVEX_SOLVER_INTEGERS(X)                                                 \
    X(iterations, m_numIterations, 10)                                            \
    X(solver_mode, m_solverMode, 260)                                             \
    X(resting_contact_restitution_threshold, m_restingContactRestitutionThreshold, 2) \
    X(minimum_batch_size, m_minimumSolverBatchSize, 128)                          \
    X(split_impulse, m_splitImpulse, 1)

struct SolverSettings {
#define MORVEX_SOLVER_NUMBER_MEMBER(key, bullet_member, default_value) \
    double key = static_cast<float>(default_value);
#define MORVEX_SOLVER_INTEGER_MEMBER(key, bullet_member, default_value) std::int32_t key = default_value;
    MORVEX_SOLVER_NUMBERS(MORVEX_SOLVER_NUMBER_MEMBER)
    MORVEX_SOLVER_INTEGERS(MORVEX_SOLVER_INTEGER_MEMBER)
#undef MORVEX_SOLVER_NUMBER_MEMBER
#undef MORVEX_SOLVER_INTEGER_MEMBER
};

// The solver's keys in document order, numbers first, each with its member.
struct SolverNumberKey {
    const char* key;
    double SolverSettings::*member;
};
struct SolverIntegerKey {
    const char* key;
    std::int32_t SolverSettings::*member;
};

#define MORVEX_SOLVER_KEY(key, bullet_member, default_value) {#key, &SolverSettings::key},
constexpr SolverNumberKey SOLVER_NUMBER_KEYS[] = {MORVEX_SOLVER_NUMBERS(MORVEX_SOLVER_KEY)};
constexpr SolverIntegerKey SOLVER_INTEGER_KEYS[] = {MORVEX_SOLVER_INTEGERS(MORVEX_SOLVER_KEY)};
#undef MORVEX_SOLVER_KEY

constexpr std::size_t SOLVER_NUMBER_COUNT = sizeof(SOLVER_NUMBER_KEYS) / sizeof(SOLVER_NUMBER_KEYS[0]);
constexpr std::size_t SOLVER_INTEGER_COUNT = sizeof(SOLVER_INTEGER_KEYS) / sizeof(SOLVER_INTEGER_KEYS[0]);

}  // namespace morvex

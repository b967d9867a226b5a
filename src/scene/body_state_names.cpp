#include "scene/body_state_names.h"

namespace morvex {

const NamedValue COLLISION_FLAG_NAMES[11] = {
    {"static", 1},
    {"kinematic", 2},
    {"no_contact_response", 4},
    {"custom_material_callback", 8},
    {"character", 16},
    {"disable_visualize", 32},
    {"disable_spu_collision_processing", 64},
    {"has_contact_stiffness_damping", 128},
    {"has_custom_debug_rendering_color", 256},
    {"has_friction_anchor", 512},
    {"has_collision_sound_trigger", 1024},
};

const NamedValue ACTIVATION_STATE_NAMES[6] = {
    {"active", 1},
    {"island_sleeping", 2},
    {"wants_deactivation", 3},
    {"disable_deactivation", 4},
    {"disable_simulation", 5},
    {"fixed_base_multi_body", 6},
};

const NamedValue ANISOTROPIC_FRICTION_MODE_NAMES[3] = {
    {"disabled", 0},
    {"friction", 1},
    {"rolling_friction", 2},
};

}  // namespace morvex

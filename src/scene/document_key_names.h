// The keys of a scene document and where its schema is published.
#pragma once

namespace morvex {

constexpr const char SCHEMA_URL[] = "http://morvex.example/schemas/physics-01.json";
constexpr const char SCHEMA_02_URL[] = "http://morvex.example/schemas/physics-02.json";

namespace key_names {
constexpr const char schema[] = "$schema";
constexpr const char coordinate_system[] = "coordinate_system";
constexpr const char bodies[] = "bodies";
constexpr const char constraints[] = "constraints";
constexpr const char type[] = "type";
constexpr const char mass[] = "mass";
constexpr const char friction[] = "friction";
constexpr const char restitution[] = "restitution";
constexpr const char transform[] = "transform";
constexpr const char shape[] = "shape";
constexpr const char translation[] = "translation";
constexpr const char basis[] = "basis";
constexpr const char extents[] = "extents";
constexpr const char radius[] = "radius";
constexpr const char axis[] = "axis";
constexpr const char length[] = "length";
constexpr const char points[] = "points";
constexpr const char indices[] = "indices";
constexpr const char vertices[] = "vertices";
constexpr const char body_a_name[] = "body_a_name";
constexpr const char body_b_name[] = "body_b_name";
constexpr const char linear_limits[] = "linear_limits";
constexpr const char angular_limits[] = "angular_limits";
constexpr const char upper[] = "upper";
constexpr const char lower[] = "lower";
constexpr const char world[] = "world";
constexpr const char spheres[] = "spheres";
constexpr const char children[] = "children";
constexpr const char margin[] = "margin";
constexpr const char scaling[] = "scaling";
constexpr const char gimpact[] = "gimpact";
constexpr const char scaled_bvh[] = "scaled_bvh";
constexpr const char mesh_scaling[] = "mesh_scaling";
constexpr const char center[] = "center";
constexpr const char normal[] = "normal";
constexpr const char constant[] = "constant";
constexpr const char linear_velocity[] = "linear_velocity";
constexpr const char angular_velocity[] = "angular_velocity";
constexpr const char linear_factor[] = "linear_factor";
constexpr const char angular_factor[] = "angular_factor";
constexpr const char linear_damping[] = "linear_damping";
constexpr const char angular_damping[] = "angular_damping";
constexpr const char linear_sleeping_threshold[] = "linear_sleeping_threshold";
constexpr const char angular_sleeping_threshold[] = "angular_sleeping_threshold";
constexpr const char deactivation_time[] = "deactivation_time";
constexpr const char rolling_friction[] = "rolling_friction";
constexpr const char anisotropic_friction[] = "anisotropic_friction";
constexpr const char anisotropic_friction_mode[] = "anisotropic_friction_mode";
constexpr const char contact_stiffness[] = "contact_stiffness";
constexpr const char contact_damping[] = "contact_damping";
constexpr const char contact_processing_threshold[] = "contact_processing_threshold";
constexpr const char ccd_motion_threshold[] = "ccd_motion_threshold";
constexpr const char ccd_swept_sphere_radius[] = "ccd_swept_sphere_radius";
constexpr const char collision_flags[] = "collision_flags";
constexpr const char activation_state[] = "activation_state";
constexpr const char collision_filter_group[] = "collision_filter_group";
constexpr const char collision_filter_mask[] = "collision_filter_mask";
constexpr const char gravity[] = "gravity";
constexpr const char local_inertia[] = "local_inertia";
constexpr const char collision_object[] = "collision_object";
constexpr const char solver[] = "solver";
constexpr const char frame_in_a[] = "frame_in_a";
constexpr const char frame_in_b[] = "frame_in_b";
constexpr const char pivot_in_a[] = "pivot_in_a";
constexpr const char pivot_in_b[] = "pivot_in_b";
}  // namespace key_names

}  // namespace morvex

// Reads the scene document's schema into a Scene. Keys are read in a fixed
// order, which decides the fault reported for a document with several.
#pragma once

#include "document/document_reader.h"
#include "scene/scene.h"

namespace morvex {

// Reads the document under reader.current into the Scene. On failure returns
// false with the failure recorded in the reader.
bool read_scene(DocumentReader& reader, Scene& scene);

// The dicts of named entries: each entry is added once read completely; of
// two entries with one name the first read stays.
bool read_bodies(DocumentReader& reader, Scene& scene);
bool read_constraints(DocumentReader& reader, Scene& scene);

// physics-02's "world" and its "solver".
bool read_world(DocumentReader& reader, WorldSettings& world);
bool read_solver(DocumentReader& reader, SolverSettings& solver);

bool read_body(DocumentReader& reader, Body& body);
// physics-02's keys of a body beyond physics-01's: whether it is a plain
// collision object, how it moves, and its collision object's settings (after
// its type and kind, which decide their defaults).
bool read_body_state(DocumentReader& reader, Body& body);
bool read_body_motion(DocumentReader& reader, BodyMotion& motion);
bool read_body_collision(DocumentReader& reader, BodyType type, bool collision_object, BodyCollision& collision);
bool read_constraint(DocumentReader& reader, Constraint& constraint);
bool read_transform(DocumentReader& reader, Transform& transform);
bool read_limits(DocumentReader& reader, Limits& limits);
bool read_shape(DocumentReader& reader, Shape& shape);
// The shape without its margin.
bool read_shape_kind(DocumentReader& reader, Shape& shape);

// A multi-sphere's list of spheres, each a dict of "center" and "radius".
bool read_spheres(DocumentReader& reader, MultiSphereParameters& spheres);
bool read_sphere_center(DocumentReader& reader, Vec3& center);
bool read_sphere_radius(DocumentReader& reader, double& radius);

// A compound's list of children, each a dict of "transform" and "shape".
bool read_children(DocumentReader& reader, std::vector<CompoundChild>& children);
bool read_compound_child(DocumentReader& reader, CompoundChild& child);

// The keys of cylinders, capsules and cones, the sizes read by read_size.
bool read_axial_shape(DocumentReader& reader, AxialParameters& parameters, ValueReader<double> read_size = read_float);

}  // namespace morvex

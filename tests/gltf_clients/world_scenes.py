"""physics-02 scenes of every shape kind and body field that physics-01 has no form for, in
each coordinate system, for the glTF export: cones, planes, multi-spheres and compounds (nested,
offset, of every kind of child), margins and scalings, velocities, collision filters, sensors, the
rest of the body record and the world record. Bodies are out of name order, as physics-02 keeps
the document's. Every number is exact in 32 bits, as the document holds it."""
PHYSICS_02 = "http://morvex.example/schemas/physics-02.json"
COORDINATE_SYSTEMS = {
    "y-up": ["right", "up", "backward"],
    "z-up": ["right", "forward", "up"],
    "left-handed": ["right", "up", "forward"],
}
IDENTITY = [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]
QUARTER_TURN_ABOUT_X = [[1.0, 0.0, 0.0], [0.0, 0.0, 1.0], [0.0, -1.0, 0.0]]
TRIANGLE = [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0]]
HULL_POINTS = [[0.5, 0.0, 0.0], [-0.5, 0.0, 0.0], [0.0, 0.75, 0.0], [0.0, 0.0, 0.5], [0.0, 0.25, -0.5]]


def transform(translation=(0.0, 0.0, 0.0), basis=IDENTITY):
    return {"translation": [float(value) for value in translation], "basis": [list(column) for column in basis]}


def body(kind, translation, shape, mass=1.0, **fields):
    result = {"type": kind, "mass": mass if kind != "static" else 0.0, "friction": 0.5, "restitution": 0.25,
              "transform": transform(translation), "shape": shape}
    result.update(fields)
    return result


def child(shape, translation=(0.0, 0.0, 0.0), basis=IDENTITY):
    return {"transform": transform(translation, basis), "shape": shape}


def up_axis(system):
    return "xyz"[system.index("up")]


def up_vector(system, length=1.0):
    vector = [0.0, 0.0, 0.0]
    vector[system.index("up")] = length
    return vector


def cone(radius, length, axis, **keys):
    """As the document writer gives it: the axis left out where it is y."""
    shape = dict({"type": "cone", "radius": radius, "length": length}, **keys)
    if axis != "y":
        shape["axis"] = axis
    return shape


def shapes(system):
    """A body of each new shape kind, and of the old kinds with a margin or scaling."""
    up = up_axis(system)
    cones = {"cone %s" % axis: body("dynamic", [2.0 * i, 1.0, 0.0], cone(0.5, 1.5, axis, margin=0.0625))
             for i, axis in enumerate("xyz")}
    bodies = {
        "tilted floor": body("static", [0.0, 0.0, 0.0], {"type": "plane", "normal": [0.0, 0.75, 0.5],
                                                          "constant": -0.25}),
        "floor": body("static", [0.0, 0.0, 0.0], {"type": "plane", "normal": up_vector(system), "constant": -1.0}),
        "beads": body("dynamic", [0.0, 3.0, 0.0], {
            "type": "multi_sphere", "margin": 0.125, "scaling": [1.0, 2.0, 1.0],
            "spheres": [{"center": [0.0, 0.5, 0.0], "radius": 0.25}, {"center": [0.0, -0.5, 0.25], "radius": 0.5}]}),
        "dumbbell": body("dynamic", [3.0, 3.0, 0.0], {
            "type": "multi_sphere", "transform": transform((0.0, 0.25, 0.0), QUARTER_TURN_ABOUT_X),
            "spheres": [{"center": [1.0, 0.0, 0.0], "radius": 0.25}, {"center": [-1.0, 0.0, 0.0], "radius": 0.25}]}),
        "rock": body("dynamic", [5.0, 3.0, 0.0], {"type": "hull", "points": HULL_POINTS, "margin": 0.015625,
                                                   "scaling": [2.0, 1.0, 0.5]}),
    }
    bodies.update(cones)
    bodies["pointed %s" % up] = body("kinematic", [0.0, 5.0, 0.0], cone(0.25, 0.5, up))
    return bodies


def compounds(system):
    """Compounds: one child, several children of every kind, offset and turned, nested (an empty
    one among them), placed by a transform of their own, of a child shape of its own; flat
    shapes, a mesh and mirroring scalings among them; multi-spheres among the children, nested,
    placed, scaled and of a margin."""
    inner = {"type": "compound", "margin": 0.125, "children": [
        child({"type": "sphere", "radius": 0.25}, (0.0, 0.5, 0.0)),
        child({"type": "capsule", "radius": 0.125, "length": 0.5, "axis": "x"}, (0.0, -0.5, 0.0), QUARTER_TURN_ABOUT_X),
    ]}
    return {
        "cart": body("dynamic", [0.0, 2.0, 0.0], {"type": "compound", "children": [
            child({"type": "box", "extents": [2.0, 0.25, 1.0]}),
            child({"type": "cylinder", "radius": 0.25, "length": 0.125, "axis": "z"}, (-0.75, -0.25, 0.5)),
            child(cone(0.25, 0.5, "y"), (0.75, 0.5, 0.0)),
            child({"type": "hull", "points": HULL_POINTS}, (0.0, 0.5, 0.0), QUARTER_TURN_ABOUT_X),
            child(inner, (0.0, 1.0, -0.5)),
        ]}),
        "odd children": body("static", [0.0, 5.0, 3.0], {"type": "compound", "children": [
            child({"type": "box", "extents": [1.0, 0.0, 2.0]}),
            child({"type": "capsule", "radius": 0.5, "length": 0.0, "axis": "z"}, (1.0, 0.0, 0.0)),
            child({"type": "cylinder", "radius": 0.5, "length": 0.0, "axis": "x"}, (2.0, 0.0, 0.0)),
            child({"type": "mesh", "vertices": TRIANGLE, "indices": [0, 1, 2], "margin": 0.25}, (3.0, 0.0, 0.0)),
            child({"type": "hull", "points": HULL_POINTS, "scaling": [-1.0, 2.0, 1.0]}, (4.0, 0.0, 0.0),
                  QUARTER_TURN_ABOUT_X),
        ]}),
        "mirrored mesh": body("static", [0.0, 5.0, -3.0], {"type": "mesh", "vertices": TRIANGLE, "indices": [0, 1, 2],
                                                             "scaling": [2.0, 2.0, -1.0]}),
        "framed": body("dynamic", [6.0, 2.0, 0.0], {
            "type": "compound", "transform": transform((0.0, 0.5, 0.25), QUARTER_TURN_ABOUT_X), "margin": 0.5,
            "children": [child({"type": "box", "extents": [1.0, 1.0, 2.0], "transform": transform((1.0, 0.0, 0.0))}),
                         child({"type": "compound", "children": []}, (1.0, 0.0, 0.0)),
                         child({"type": "sphere", "radius": 0.5}, (2.0, 0.0, 0.0))]}),
        "bead chain": body("dynamic", [9.0, 2.0, 0.0], {"type": "compound", "children": [
            child({"type": "box", "extents": [0.5, 0.25, 0.5]}),
            child({"type": "multi_sphere", "spheres": [{"center": [0.0, 0.0, 0.0], "radius": 0.25}]}, (0.0, 0.5, 0.0)),
            child({"type": "compound", "transform": transform((0.25, 0.0, 0.0)), "children": [
                child({"type": "multi_sphere", "margin": 0.125, "scaling": [1.0, 2.0, 0.5],
                       "transform": transform((0.0, 0.25, 0.0), QUARTER_TURN_ABOUT_X),
                       "spheres": [{"center": [0.5, 0.5, 0.0], "radius": 0.25},
                                   {"center": [-0.5, 0.0, 1.0], "radius": 0.5}]}, (1.0, 0.0, 0.0),
                      QUARTER_TURN_ABOUT_X),
                child({"type": "sphere", "radius": 0.5}, (0.0, -1.0, 0.0)),
            ]}, (0.0, -0.5, 0.25), QUARTER_TURN_ABOUT_X),
        ]}),
        "single": body("dynamic", [3.0, 2.0, 0.0], {"type": "compound", "children": [
            child({"type": "box", "extents": [0.5, 0.5, 0.5]}, (0.25, 0.0, 0.0))]}),
        "terrain": body("static", [0.0, -1.0, 0.0], {"type": "compound", "children": [
            child({"type": "mesh", "vertices": [[0.0, 0.0, 0.0], [4.0, 0.0, 0.0], [0.0, 0.0, -4.0]],
                   "indices": [0, 1, 2], "scaling": [1.0, 1.0, 2.0]}),
            child({"type": "plane", "normal": up_vector(system), "constant": -2.0}),
        ]}),
    }


def records(system):
    """The body record's fields: velocities, factors, damping, thresholds, filters, sensors."""
    return {
        "thrown": body("dynamic", [0.0, 1.0, 0.0], {"type": "box", "extents": [1.0, 1.0, 1.0]},
                       linear_velocity=[1.0, 2.0, -3.0], angular_velocity=[0.5, 0.0, -0.25],
                       linear_factor=[1.0, 0.0, 1.0], angular_factor=[0.0, 1.0, 0.0],
                       linear_damping=0.125, angular_damping=0.25, linear_sleeping_threshold=0.5,
                       angular_sleeping_threshold=0.75, gravity=[0.0, -4.0, 0.0], deactivation_time=1.5,
                       rolling_friction=0.0625, anisotropic_friction=[1.0, 0.5, 1.0],
                       anisotropic_friction_mode="rolling_friction", contact_stiffness=1000.0,
                       contact_damping=0.5, contact_processing_threshold=0.25, ccd_motion_threshold=0.125,
                       ccd_swept_sphere_radius=0.0625, activation_state="disable_deactivation",
                       collision_filter_group=8, collision_filter_mask=-9),
        "carried": body("kinematic", [2.0, 1.0, 0.0], {"type": "sphere", "radius": 0.5},
                        linear_velocity=[0.0, 0.0, 1.0], collision_filter_group=2, collision_filter_mask=5),
        "parked": body("static", [4.0, 1.0, 0.0], {"type": "box", "extents": [1.0, 2.0, 1.0]},
                       linear_velocity=[0.0, 1.0, 0.0], collision_filter_group=3, collision_filter_mask=-1),
        "sensor": body("static", [6.0, 1.0, 0.0], {"type": "sphere", "radius": 1.0},
                       collision_flags=["static", "no_contact_response"]),
        "moving sensor": body("dynamic", [8.0, 1.0, 0.0], {"type": "compound", "children": [
            child({"type": "sphere", "radius": 0.5}), child({"type": "sphere", "radius": 0.5}, (1.0, 0.0, 0.0))]},
                              collision_flags=["no_contact_response", "custom_material_callback"]),
    }


def scaled(system):
    """Scalings and margins of every kind glTF holds at a scaled size (a box's, cylinder's and
    capsule's sizes scaled already, a sphere's and cone's not), one inside a compound; scaled
    BVH and GImpact meshes over a scaled mesh; plain collision objects; local inertias, one of a
    component 0, which glTF's inertiaDiagonal cannot say; a joint of them (see joints)."""
    return {
        "crate": body("dynamic", [0.0, 1.0, 0.0], {"type": "box", "extents": [2.0, 1.0, 0.5], "margin": 0.0625,
                                                    "scaling": [2.0, 1.0, 0.5]}),
        "ball": body("dynamic", [2.0, 1.0, 0.0], {"type": "sphere", "radius": 0.5, "scaling": [1.5, 1.5, 1.5]}),
        "squashed ball": body("dynamic", [4.0, 1.0, 0.0], {"type": "sphere", "radius": 0.5,
                                                            "scaling": [2.0, 1.0, 0.5]}),
        "spike": body("dynamic", [6.0, 1.0, 0.0], cone(0.5, 1.0, "x", margin=0.125, scaling=[2.0, 3.0, 1.0])),
        "drum": body("dynamic", [8.0, 1.0, 0.0], {"type": "cylinder", "radius": 1.0, "length": 3.0, "axis": "z",
                                                   "margin": 0.03125, "scaling": [2.0, 2.0, 3.0]}),
        "pill": body("dynamic", [10.0, 1.0, 0.0], {"type": "capsule", "radius": 0.75, "length": 1.5,
                                                      "scaling": [1.5, 3.0, 1.5]}),
        "rattle": body("dynamic", [0.0, 4.0, 0.0], {"type": "compound", "children": [
            child({"type": "sphere", "radius": 0.25, "scaling": [2.0, 2.0, 2.0]}, (0.0, 0.5, 0.0)),
            child(cone(0.25, 0.5, "y", scaling=[2.0, 0.5, 2.0]), (0.0, -0.5, 0.0))]}),
        "instanced ramp": body("static", [0.0, 0.0, 4.0], {
            "type": "mesh", "vertices": TRIANGLE, "indices": [0, 1, 2], "scaled_bvh": True, "margin": 0.125,
            "scaling": [2.0, 1.0, 3.0], "mesh_scaling": [1.0, 2.0, 1.0]}),
        "cut ramp": body("static", [4.0, 0.0, 4.0], {
            "type": "mesh", "vertices": TRIANGLE, "indices": [0, 1, 2], "scaled_bvh": True,
            "mesh_scaling": [0.5, 0.5, 0.5]}),
        "wedge": body("dynamic", [0.0, 2.0, 8.0], {
            "type": "mesh", "vertices": HULL_POINTS, "indices": [0, 2, 3, 1, 3, 2, 0, 4, 2], "gimpact": True,
            "margin": 0.25, "scaling": [2.0, 1.0, 1.0], "mesh_scaling": [1.0, 3.0, 1.0]}),
        "fixed wedge": body("static", [4.0, 2.0, 8.0], {
            "type": "mesh", "vertices": HULL_POINTS, "indices": [0, 2, 3], "gimpact": True}),
        "wall": body("static", [0.0, 1.0, -4.0], {"type": "box", "extents": [4.0, 2.0, 0.5]}, collision_object=True,
                     rolling_friction=0.125, collision_flags=["static", "custom_material_callback"]),
        "fence": body("static", [4.0, 1.0, -4.0], {"type": "hull", "points": HULL_POINTS, "scaling": [2.0, 2.0, 2.0]},
                      collision_object=True),
        "flywheel": body("dynamic", [0.0, 6.0, 0.0], {"type": "cylinder", "radius": 1.0, "length": 0.25},
                         mass=2.0, local_inertia=[0.5, 1.0, 0.5]),
        "gyroscope": body("dynamic", [3.0, 6.0, 0.0], {"type": "box", "extents": [1.0, 1.0, 1.0]},
                          local_inertia=[0.0, 0.25, 0.0]),
    }


WORLD = {"gravity": [0.0, -9.8125, 0.0],
         "solver": {"time_step": 0.0078125, "erp": 0.5, "iterations": 20, "split_impulse": 0}}


def joints():
    """A 6-dof joint of a record head other than Bullet's defaults."""
    return {"axle": {
        "body_a_name": "flywheel", "body_b_name": "gyroscope", "transform": transform((1.5, 6.0, 0.0)),
        "angular_limits": {"lower": [0.0, -30.0, 0.0], "upper": [0.0, 20.0, 0.0]},
        "linear_limits": {"lower": [0.0, 0.0, 0.0], "upper": [0.0, 0.0, 0.0]},
        "debug_draw_size": 0.25, "user_constraint_type": 7, "user_constraint_id": -3, "needs_feedback": True,
        "applied_impulse": -1.5}}


def scene(system, bodies, world=None, constraints=None):
    document = {"$schema": PHYSICS_02, "bodies": dict(reversed(list(bodies.items()))), "constraints": constraints or {}}
    if system != COORDINATE_SYSTEMS["y-up"]:
        document["coordinate_system"] = system
    if world is not None:
        document["world"] = world
    return document


def all_scenes():
    """Name -> document."""
    scenes = {}
    for system_name, system in COORDINATE_SYSTEMS.items():
        scenes["shapes-02-%s" % system_name] = scene(system, shapes(system), WORLD)
        scenes["compounds-%s" % system_name] = scene(system, compounds(system))
        scenes["records-%s" % system_name] = scene(system, records(system))
        scenes["scaled-%s" % system_name] = scene(system, scaled(system), constraints=joints())
    return scenes


# Bodies whose collision filter glTF's systems cannot say: kept in extras, with a warning.
INEXACT_FILTERS = ["parked"]

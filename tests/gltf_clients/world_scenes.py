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
    shapes, a mesh and mirroring scalings among them."""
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


WORLD = {"gravity": [0.0, -9.8125, 0.0],
         "solver": {"time_step": 0.0078125, "erp": 0.5, "iterations": 20, "split_impulse": 0}}


def scene(system, bodies, world=None):
    document = {"$schema": PHYSICS_02, "bodies": dict(reversed(list(bodies.items()))), "constraints": {}}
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
    return scenes


# Bodies whose collision filter glTF's systems cannot say: kept in extras, with a warning.
INEXACT_FILTERS = ["parked"]

"""Scenes that a physics engine reading the glTF export must simulate as Bullet simulates the
document: every shape kind, motion kind and shape offset resting on a ground, a stack, and
jointed arms that fall onto their angular or linear limits, each in a coordinate system given by
its three axis directions. Each scene is a document; `UNCOMPARED` names the bodies whose pose
after 2 s is not the file's to decide, with the reason."""
import math

COORDINATE_SYSTEMS = {
    "y-up": ["right", "up", "backward"],
    "z-up": ["right", "forward", "up"],
    "left-handed": ["right", "up", "forward"],
}
IDENTITY = [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]
GAP = 0.002  # between a resting shape and what it rests on, so nothing starts in contact
LOCKED = {"lower": [0.0, 0.0, 0.0], "upper": [0.0, 0.0, 0.0]}


class Frame:
    """The scene's axes by role: `up`, a horizontal `across` and the third, `along`, so that a
    scene built from them is the same motion in every coordinate system."""

    def __init__(self, coordinate_system):
        self.coordinate_system = coordinate_system
        self.up = coordinate_system.index("up")
        self.across, self.along = [axis for axis in range(3) if axis != self.up]

    def point(self, across=0.0, up=0.0, along=0.0):
        point = [0.0, 0.0, 0.0]
        point[self.across], point[self.up], point[self.along] = across, up, along
        return point

    def turn(self, axis, degrees):
        """The basis of a rotation by `degrees` about scene axis `axis` (columns: the images of
        the axes)."""
        c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
        basis = [list(column) for column in IDENTITY]
        i, j = (axis + 1) % 3, (axis + 2) % 3
        basis[i][i], basis[i][j] = c, s
        basis[j][i], basis[j][j] = -s, c
        return basis


def body(kind, translation, shape, mass=1.0, basis=IDENTITY, friction=0.8):
    """A body; static and kinematic ones of mass 0, as Bullet's importer holds only those still."""
    return {"type": kind, "mass": mass if kind == "dynamic" else 0.0, "friction": friction, "restitution": 0.0,
            "transform": {"translation": translation, "basis": basis}, "shape": shape}


def box(frame, across, up, along):
    extents = [0.0, 0.0, 0.0]
    extents[frame.across], extents[frame.up], extents[frame.along] = across, up, along
    return {"type": "box", "extents": extents}


def ground(frame):
    """A static slab whose top face is the plane up = 0."""
    return body("static", frame.point(up=-0.5), box(frame, 40.0, 1.0, 40.0))


def axis_name(axis):
    return "xyz"[axis]


def hull_points(frame, width, height):
    """A frustum: a square base of `width` and a smaller top, its base on the body's origin."""
    points = []
    for level, half in ((0.0, width / 2), (height, width / 4)):
        for a in (-half, half):
            for b in (-half, half):
                points.append(frame.point(across=a, up=level, along=b))
    return points


def resting_shapes(frame):
    up = frame.up
    bodies = {
        "ground": ground(frame),
        "box": body("dynamic", frame.point(-8.0, 0.5 + GAP), box(frame, 1.0, 1.0, 1.0), mass=12.5),
        "flat box": body("dynamic", frame.point(-5.0, 0.15 + GAP), box(frame, 2.0, 0.3, 1.2), mass=3.0),
        "sphere": body("dynamic", frame.point(-2.0, 0.5 + GAP), {"type": "sphere", "radius": 0.5}, mass=2.0),
        "capsule": body("dynamic", frame.point(0.5, 0.7 + GAP),
                        {"type": "capsule", "radius": 0.3, "length": 0.8, "axis": axis_name(up)}, mass=1.5),
        "cylinder": body("dynamic", frame.point(3.0, 0.4 + GAP),
                         {"type": "cylinder", "radius": 0.4, "length": 0.8, "axis": axis_name(up)}, mass=4.0),
        "lying cylinder": body("dynamic", frame.point(5.5, 0.3 + GAP),
                               {"type": "cylinder", "radius": 0.3, "length": 1.5, "axis": axis_name(frame.across)},
                               mass=2.5),
        "hull": body("dynamic", frame.point(8.0, GAP), {"type": "hull", "points": hull_points(frame, 1.2, 0.8)},
                     mass=6.0),
        "turned box": body("dynamic", frame.point(11.0, 0.25 + GAP), box(frame, 1.5, 0.5, 0.7), mass=5.0,
                           basis=frame.turn(up, 30.0)),
    }
    return {"bodies": bodies, "constraints": {}}


def offset_shapes(frame):
    """Shapes placed away from their body's origin, which stays the centre of mass."""
    lifted = box(frame, 1.0, 1.0, 1.0)
    lifted["transform"] = {"translation": frame.point(up=0.5), "basis": IDENTITY}
    lying = {"type": "capsule", "radius": 0.25, "length": 1.0, "axis": axis_name(frame.up),
             "transform": {"translation": frame.point(up=0.25), "basis": frame.turn(frame.along, 90.0)}}
    turned = box(frame, 2.0, 0.4, 0.6)
    turned["transform"] = {"translation": frame.point(across=0.3, up=0.2), "basis": frame.turn(frame.up, 45.0)}
    bodies = {
        "ground": ground(frame),
        "lifted box": body("dynamic", frame.point(-4.0, GAP), lifted, mass=8.0),
        "lying capsule": body("dynamic", frame.point(0.0, GAP), lying, mass=2.0),
        "turned offset box": body("dynamic", frame.point(4.0, GAP), turned, mass=3.0),
    }
    return {"bodies": bodies, "constraints": {}}


def motion_kinds(frame):
    """A kinematic body holding a dynamic one, and a dynamic body on a static mesh floor."""
    quad = [frame.point(-3.0, 0.0, -3.0), frame.point(3.0, 0.0, -3.0), frame.point(3.0, 0.0, 3.0),
            frame.point(-3.0, 0.0, 3.0)]
    # Triangles facing up: their corners turn counter-clockwise about the up direction.
    normal = cross([b - a for a, b in zip(quad[0], quad[1])], [b - a for a, b in zip(quad[0], quad[2])])
    indices = [0, 1, 2, 0, 2, 3] if normal[frame.up] > 0 else [0, 2, 1, 0, 3, 2]
    bodies = {
        "mesh floor": body("static", frame.point(-6.0), {"type": "mesh", "vertices": quad, "indices": indices}),
        "box on mesh": body("dynamic", frame.point(-6.0, 0.5 + GAP), box(frame, 1.0, 1.0, 1.0), mass=2.0),
        "platform": body("kinematic", frame.point(2.0, 1.0), box(frame, 2.0, 0.2, 2.0)),
        "box on platform": body("dynamic", frame.point(2.0, 1.6 + GAP), box(frame, 1.0, 1.0, 1.0), mass=1.0),
    }
    return {"bodies": bodies, "constraints": {}}


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def stack(frame):
    bodies = {"ground": ground(frame)}
    for level in range(4):
        bodies["block %d" % level] = body("dynamic", frame.point(0.0, 0.5 + level * (1.0 + GAP) + GAP),
                                          box(frame, 1.0, 1.0, 1.0), mass=2.0)
    return {"bodies": bodies, "constraints": {}}


def limits(axis=None, lower=0.0, upper=0.0):
    """Every axis locked but `axis`, limited to [lower, upper]."""
    bounds = {"lower": [0.0, 0.0, 0.0], "upper": [0.0, 0.0, 0.0]}
    if axis is not None:
        bounds["lower"][axis], bounds["upper"][axis] = lower, upper
    return bounds


def arms(frame):
    """Arms jointed to static posts. Each falls about one axis of its joint frame (the frame is
    turned so that the axis lies along the scene's `along` direction) until a limit of [-30, 20]
    degrees holds it; the arm is the joint's first body in some, its second in others, and falls
    to either side. A slider falls along its frame's axis onto a limit of [-0.5, 0.3] m."""
    bodies, constraints = {}, {}
    # The frame's basis that turns frame axis `axis` onto the scene's along axis.
    onto_along = {}
    for axis in range(3):
        columns = [None, None, None]
        columns[axis] = frame.point(along=1.0)
        columns[(axis + 1) % 3] = frame.point(across=1.0)
        columns[(axis + 2) % 3] = cross(columns[axis], columns[(axis + 1) % 3])
        onto_along[axis] = columns
    place = 0
    for axis in range(3):
        for arm_first in (True, False):
            for side in (1.0, -1.0):
                name = "arm %s %s %s" % ("xyz"[axis], "a" if arm_first else "b", "+" if side > 0 else "-")
                pivot = frame.point(across=0.0, up=3.0, along=place * 1.5)
                bodies[name + " post"] = body("static", frame.point(-side * 0.2, 3.0, place * 1.5),
                                              box(frame, 0.2, 0.2, 0.2))
                bodies[name] = body("dynamic", frame.point(side * 1.0, 3.0, place * 1.5),
                                    box(frame, 2.0, 0.2, 0.2), mass=2.0)
                angular = limits(axis, -30.0, 20.0)
                constraints[name + " hinge"] = {
                    "body_a_name": name if arm_first else name + " post",
                    "body_b_name": name + " post" if arm_first else name,
                    "transform": {"translation": pivot, "basis": onto_along[axis]},
                    "linear_limits": dict(LOCKED), "angular_limits": angular}
                place += 1
    for arm_first in (True, False):
        name = "slider %s" % ("a" if arm_first else "b")
        pivot = frame.point(across=-3.0, up=3.0, along=place * 1.5)
        bodies[name + " post"] = body("static", frame.point(-3.0, 3.6, place * 1.5), box(frame, 0.2, 0.2, 0.2))
        bodies[name] = body("dynamic", pivot, box(frame, 0.4, 0.4, 0.4), mass=1.0)
        # The slider's frame axis 0 points up.
        columns = [frame.point(up=1.0), frame.point(along=1.0), None]
        columns[2] = cross(columns[0], columns[1])
        constraints[name + " rail"] = {
            "body_a_name": name if arm_first else name + " post",
            "body_b_name": name + " post" if arm_first else name,
            "transform": {"translation": pivot, "basis": columns},
            "linear_limits": limits(0, -0.5, 0.3), "angular_limits": dict(LOCKED)}
        place += 1
    return {"bodies": bodies, "constraints": constraints}


def hinge_arms(frame):
    """Arms on Bullet's hinges, as the 6-dof arms: each falls about its hinge's axis (the frame's
    z, turned onto the scene's along direction) until its limit of [-30, 20] degrees holds it,
    the arm first or second, falling to either side, the angle measured from either frame."""
    bodies, constraints = {}, {}
    columns = [frame.point(across=1.0), None, frame.point(along=1.0)]
    columns[1] = cross(columns[2], columns[0])
    place = 0
    for reference_a in (False, True):
        for arm_first in (True, False):
            for side in (1.0, -1.0):
                name = "hinge %s %s%s" % ("a" if arm_first else "b", "+" if side > 0 else "-",
                                          " from a" if reference_a else "")
                bodies[name + " post"] = body("static", frame.point(-side * 0.2, 3.0, place * 1.5),
                                              box(frame, 0.2, 0.2, 0.2))
                bodies[name] = body("dynamic", frame.point(side * 1.0, 3.0, place * 1.5),
                                    box(frame, 2.0, 0.2, 0.2), mass=2.0)
                hinge = {"type": "hinge", "body_a_name": name if arm_first else name + " post",
                         "body_b_name": name + " post" if arm_first else name,
                         "transform": {"translation": frame.point(up=3.0, along=place * 1.5), "basis": columns},
                         "lower_limit": -30.0, "upper_limit": 20.0}
                if reference_a:
                    hinge["use_reference_frame_a"] = True
                constraints[name] = hinge
                place += 1
    return {"$schema": PHYSICS_02, "bodies": bodies, "constraints": constraints}


PHYSICS_02 = "http://morvex.example/schemas/physics-02.json"
SCENES = {"resting shapes": resting_shapes, "offset shapes": offset_shapes, "motion kinds": motion_kinds,
          "stack": stack, "arms": arms, "hinge arms": hinge_arms}
# Bodies checked for what the file says but whose poses after 2 s are not compared, by name
# (in every scene and coordinate system), with the reason.
UNCOMPARED = {
    "lying cylinder": "chaotic: a cylinder on its side is neutral to rolling, and each engine's contact "
                      "jitter on landing rolls it its own way (up to 37 degrees in 2 s)",
    "lever": "chaotic: the stack example's thin capsule drops 0.45 m onto its side, its centre of mass "
             "0.45 m below it, and rocks; Bullet rolls it 14 cm, Havok not",
    "hull": "Bullet's convex hull keeps its collision margin of 0.04 m outside the points, Havok's hull is the "
            "points' own: it rests 4 cm higher in Bullet",
    "rock": "a hull (the stack example's): Bullet's margin of 0.04 m, as for 'hull'",
}


def all_scenes():
    """Name -> document, every scene in every coordinate system."""
    scenes = {}
    for system_name, system in COORDINATE_SYSTEMS.items():
        frame = Frame(system)
        for scene_name, build in SCENES.items():
            document = build(frame)
            document["coordinate_system"] = list(system)
            scenes["%s, %s" % (scene_name, system_name)] = document
    return scenes

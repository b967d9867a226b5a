"""glTF files with physics written by hand, as KHR_implicit_shapes and KHR_physics_rigid_bodies
describe them: every shape, every kind of motion, every kind of joint limit, materials, nested
and scaled nodes, and one file for each construct the document has no form for.

Every length, mass and coefficient is a 32-bit float exactly, every angle a number of degrees
that comes back from its radians exactly, and every rotation a quaternion of 0, 1 and 1/2,
whose matrix is exact: the document a file gives does not depend on rounding.

    shared_hull_file(bodies, points)  GLB bytes: bodies whose colliders are the hull of one mesh
    SUPPORTED, UNSUPPORTED            the cases: functions that write a GltfFile and return what
                                      import gives (a document; or a message, and with
                                      skip_unsupported a document and the name reported)
    written(case) -> (GltfFile, what import gives)
    write_all(directory) -> [paths]   every file, in each of its containers"""
import base64
import json
import math
import os
import struct
import sys

FLOAT = 5126
UNSIGNED_BYTE = 5121
UNSIGNED_SHORT = 5123
UNSIGNED_INT = 5125
INDEX_FORMATS = {UNSIGNED_BYTE: "B", UNSIGNED_SHORT: "H", UNSIGNED_INT: "I"}
ARRAY_BUFFER = 34962
ELEMENT_ARRAY_BUFFER = 34963

SHAPES = "KHR_implicit_shapes"
PHYSICS = "KHR_physics_rigid_bodies"

# Rotations whose matrices are exact, with the basis each gives (its columns: the node's
# x, y and z axes in the parent's frame).
TURN_ABOUT_DIAGONAL = [0.5, 0.5, 0.5, 0.5]  # 120 degrees about (1, 1, 1): x -> y -> z -> x
TURN_ABOUT_DIAGONAL_BASIS = [[0.0, 1.0, 0.0], [0.0, 0.0, 1.0], [1.0, 0.0, 0.0]]
HALF_TURN_ABOUT_Y = [0.0, 1.0, 0.0, 0.0]
HALF_TURN_ABOUT_Y_BASIS = [[-1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, -1.0]]

# Containers: one JSON file with a data: URI, a JSON file with a .bin beside it, a GLB.
DATA_URI = ".gltf"
BIN_FILE = "-bin.gltf"
GLB = ".glb"
CONTAINERS = [DATA_URI, BIN_FILE, GLB]

# A box of half sizes 0.5, 0.25, 0.75 as a mesh: its corners, and its faces turning outward.
BLOCK_CORNERS = [[x, y, z] for x in (-0.5, 0.5) for y in (-0.25, 0.25) for z in (-0.75, 0.75)]
BLOCK_TRIANGLES = [0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                   2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3]
# A floor of two triangles facing up.
FLOOR_CORNERS = [[-2.0, 0.0, -2.0], [-2.0, 0.0, 2.0], [2.0, 0.0, 2.0], [2.0, 0.0, -2.0]]
FLOOR_TRIANGLES = [0, 1, 2, 0, 2, 3]
GOLDEN_ANGLE = math.pi * (3.0 - math.sqrt(5.0))


class GltfFile:
    """A glTF asset being written: its JSON and the bytes of its one buffer."""

    def __init__(self):
        self.json = {"asset": {"version": "2.0", "generator": "morvex-bullet tests, written by hand"},
                     "scene": 0, "scenes": [{"nodes": []}], "nodes": []}
        self.data = bytearray()
        self.physics = {}
        self.shapes = []

    def _append(self, key, item):
        self.json.setdefault(key, []).append(item)
        return len(self.json[key]) - 1

    def node(self, name=None, parent=None, physics=None, **fields):
        """A node, at the scene's root or under parent; physics is its KHR_physics_rigid_bodies object."""
        node = dict(fields)
        if name is not None:
            node["name"] = name
        if physics is not None:
            node["extensions"] = {PHYSICS: physics}
        index = self._append("nodes", node)
        if parent is None:
            self.json["scenes"][0]["nodes"].append(index)
        else:
            self.json["nodes"][parent].setdefault("children", []).append(index)
        return index

    def shape(self, kind, **parameters):
        self.shapes.append({"type": kind, kind: parameters})
        return len(self.shapes) - 1

    def top(self, key, item):
        """An entry of the top-level KHR_physics_rigid_bodies lists: physicsMaterials, physicsJoints, ..."""
        self.physics.setdefault(key, []).append(item)
        return len(self.physics[key]) - 1

    def _view(self, data, target):
        while len(self.data) % 4:
            self.data.append(0)
        view = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(data), "target": target}
        self.data += data
        return self._append("bufferViews", view)

    def mesh(self, vertices, indices, index_type):
        """A mesh of one triangle list over the vertices given."""
        positions = self._view(b"".join(struct.pack("<3f", *vertex) for vertex in vertices), ARRAY_BUFFER)
        position_accessor = self._append("accessors", {
            "bufferView": positions, "componentType": FLOAT, "count": len(vertices), "type": "VEC3",
            "min": [min(vertex[i] for vertex in vertices) for i in range(3)],
            "max": [max(vertex[i] for vertex in vertices) for i in range(3)]})
        index_data = struct.pack("<%d%s" % (len(indices), INDEX_FORMATS[index_type]), *indices)
        index_accessor = self._append("accessors", {
            "bufferView": self._view(index_data, ELEMENT_ARRAY_BUFFER), "componentType": index_type,
            "count": len(indices), "type": "SCALAR"})
        return self._append("meshes", {"primitives": [{"attributes": {"POSITION": position_accessor},
                                                       "indices": index_accessor, "mode": 4}]})

    def finished(self, buffer_uri):
        """The JSON with its extensions and its buffer, whose uri is buffer_uri (None in a GLB)."""
        result = json.loads(json.dumps(self.json))
        extensions = {}
        if self.shapes:
            extensions[SHAPES] = {"shapes": self.shapes}
        extensions[PHYSICS] = self.physics
        result["extensions"] = extensions
        result["extensionsUsed"] = sorted(extensions)
        if self.data:
            buffer = {"byteLength": len(self.data)}
            if buffer_uri is not None:
                buffer["uri"] = buffer_uri
            result["buffers"] = [buffer]
        return result

    def write(self, path, container):
        """Writes the file as the container says; returns its path."""
        data = bytes(self.data)
        if container == GLB:
            with open(path, "wb") as file:
                file.write(glb(self.finished(None), data))
            return path
        if container == BIN_FILE:
            bin_path = path[:-len(".gltf")] + ".bin"
            with open(bin_path, "wb") as file:
                file.write(data)
            uri = os.path.basename(bin_path)
        else:
            uri = "data:application/octet-stream;base64," + base64.b64encode(data).decode("ascii")
        with open(path, "w") as file:
            json.dump(self.finished(uri), file, indent=1)
        return path


def glb(gltf_json, data):
    """The GLB container: header, JSON chunk padded with spaces, BIN chunk padded with zeros."""
    text = json.dumps(gltf_json).encode("utf-8")
    text += b" " * (-len(text) % 4)
    chunks = struct.pack("<I4s", len(text), b"JSON") + text
    if data:
        data += b"\0" * (-len(data) % 4)
        chunks += struct.pack("<I4s", len(data), b"BIN\0") + data
    return struct.pack("<4sII", b"glTF", 2, 12 + len(chunks)) + chunks


def material(gltf, dynamic_friction, restitution, **others):
    return gltf.top("physicsMaterials", dict(dynamicFriction=dynamic_friction, restitution=restitution, **others))


def collider(shape=None, node=None, convex_hull=None, material_index=None, **others):
    geometry = {"shape": shape} if node is None else {"node": node}
    if convex_hull is not None:
        geometry["convexHull"] = convex_hull
    result = {"geometry": geometry}
    if material_index is not None:
        result["physicsMaterial"] = material_index
    result.update(others)
    return result


def linear(axis, low, high):
    return {"linearAxes": [axis], "min": low, "max": high}


def angular(axis, low_degrees, high_degrees):
    return {"angularAxes": [axis], "min": math.radians(low_degrees), "max": math.radians(high_degrees)}


# The document each file must give, in full, with the schema's defaults written out.
IDENTITY_BASIS = [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]
DEFAULT_COORDINATE_SYSTEM = ["right", "up", "backward"]
# A free axis: the document has no one value for it, only lower above upper.
FREE = None
# glTF's default friction as the document holds it, in 32 bits.
DEFAULT_FRICTION = struct.unpack("f", struct.pack("f", 0.6))[0]


def transform(translation=(0.0, 0.0, 0.0), basis=IDENTITY_BASIS):
    return {"translation": [float(value) for value in translation], "basis": [list(axis) for axis in basis]}


def body(kind, mass, friction, restitution, shape, translation=(0.0, 0.0, 0.0), basis=IDENTITY_BASIS):
    return {"type": kind, "mass": mass, "friction": friction, "restitution": restitution,
            "transform": transform(translation, basis), "shape": shape}


def shape(kind, placement=None, **parameters):
    result = {"type": kind, "transform": placement or transform()}
    if kind in ("capsule", "cylinder"):
        result["axis"] = "y"
    result.update(parameters)
    return result


def constraint(body_a, body_b, placement, linear_limits, angular_limits):
    """Limits as (lower, upper) triples, FREE for an axis without a limit."""
    return {"body_a_name": body_a, "body_b_name": body_b, "transform": placement,
            "linear_limits": {"lower": [pair[0] for pair in linear_limits],
                              "upper": [pair[1] for pair in linear_limits]},
            "angular_limits": {"lower": [pair[0] for pair in angular_limits],
                               "upper": [pair[1] for pair in angular_limits]}}


def document(bodies, constraints=None):
    return {"coordinate_system": DEFAULT_COORDINATE_SYSTEM, "bodies": bodies, "constraints": constraints or {}}


FREE_AXIS = (FREE, FREE)
LOCKED_AXIS = (0.0, 0.0)


# The files the document holds all of. Each function writes the file's glTF and returns the
# document it must give.

def all_shapes(gltf):
    """Every shape: box, sphere, capsule, cylinder on moving bodies, a convex hull of a mesh, a
    static triangle mesh; shapes on the body's node and on a child node that places them."""
    sticky = material(gltf, 0.5, 0.25, staticFriction=0.75, frictionCombine="multiply",
                      restitutionCombine="multiply")
    slippery = material(gltf, 0.125, 0.5)
    gltf.node("Box", translation=[0.0, 1.0, 0.0], physics={
        "motion": {"mass": 2.5}, "collider": collider(gltf.shape("box", size=[1.0, 2.0, 0.5]), material_index=sticky)})
    ball = gltf.node("Ball", translation=[2.0, 1.0, 0.0], physics={"motion": {"mass": 1.5}})
    gltf.node("Ball collider", parent=ball, translation=[0.0, 0.5, 0.0], rotation=HALF_TURN_ABOUT_Y, physics={
        "collider": collider(gltf.shape("sphere", radius=0.5), material_index=slippery)})
    gltf.node("Pill", translation=[4.0, 1.0, 0.0], physics={"motion": {"mass": 1.0}, "collider": collider(
        gltf.shape("capsule", height=1.0, radiusTop=0.25, radiusBottom=0.25), material_index=sticky)})
    gltf.node("Drum", translation=[6.0, 1.0, 0.0], physics={"motion": {"mass": 3.0}, "collider": collider(
        gltf.shape("cylinder", height=2.0, radiusTop=0.5, radiusBottom=0.5), material_index=sticky)})
    rock = len(gltf.json["nodes"])
    gltf.node("Rock", translation=[8.0, 1.0, 0.0], rotation=TURN_ABOUT_DIAGONAL,
              mesh=gltf.mesh(BLOCK_CORNERS, BLOCK_TRIANGLES, UNSIGNED_SHORT), physics={
                  "motion": {"mass": 2.0}, "collider": collider(node=rock, convex_hull=True, material_index=sticky)})
    ground = len(gltf.json["nodes"])
    gltf.node("Ground", translation=[0.0, -1.0, 0.0], mesh=gltf.mesh(FLOOR_CORNERS, FLOOR_TRIANGLES, UNSIGNED_BYTE),
              physics={"collider": collider(node=ground, convex_hull=False, material_index=slippery)})
    return document({
        "Box": body("dynamic", 2.5, 0.5, 0.25, shape("box", extents=[1.0, 2.0, 0.5]), (0, 1, 0)),
        "Ball": body("dynamic", 1.5, 0.125, 0.5, shape("sphere", transform((0, 0.5, 0), HALF_TURN_ABOUT_Y_BASIS),
                                                       radius=0.5), (2, 1, 0)),
        "Pill": body("dynamic", 1.0, 0.5, 0.25, shape("capsule", radius=0.25, length=1.0), (4, 1, 0)),
        "Drum": body("dynamic", 3.0, 0.5, 0.25, shape("cylinder", radius=0.5, length=2.0), (6, 1, 0)),
        "Rock": body("dynamic", 2.0, 0.5, 0.25, shape("hull", points=BLOCK_CORNERS), (8, 1, 0),
                     TURN_ABOUT_DIAGONAL_BASIS),
        "Ground": body("static", 0.0, 0.125, 0.5, shape("mesh", indices=FLOOR_TRIANGLES, vertices=FLOOR_CORNERS),
                       (0, -1, 0)),
    })


def motions(gltf):
    """Every kind of motion: none (a static collider), dynamic with a mass, kinematic, a mass of 0
    (infinite: moved by nothing but the application, so kinematic) and a motion without mass,
    whose mass is the shape's volume at density 1."""
    plain = material(gltf, 0.5, 0.0)
    unit_box = gltf.shape("box", size=[1.0, 1.0, 1.0])
    gltf.node("Static", translation=[0.0, 0.0, 0.0], physics={"collider": collider(unit_box, material_index=plain)})
    gltf.node("Dynamic", translation=[2.0, 0.0, 0.0], physics={
        "motion": {"mass": 4.0}, "collider": collider(unit_box, material_index=plain)})
    gltf.node("Kinematic", translation=[4.0, 0.0, 0.0], physics={
        "motion": {"isKinematic": True, "mass": 2.5}, "collider": collider(unit_box, material_index=plain)})
    gltf.node("Infinite", translation=[6.0, 0.0, 0.0], physics={
        "motion": {"mass": 0.0}, "collider": collider(unit_box, material_index=plain)})
    gltf.node("Massless", translation=[8.0, 0.0, 0.0], physics={
        "motion": {}, "collider": collider(gltf.shape("box", size=[1.0, 2.0, 0.5]), material_index=plain)})
    unit = shape("box", extents=[1.0, 1.0, 1.0])
    return document({
        "Static": body("static", 0.0, 0.5, 0.0, unit, (0, 0, 0)),
        "Dynamic": body("dynamic", 4.0, 0.5, 0.0, unit, (2, 0, 0)),
        "Kinematic": body("kinematic", 2.5, 0.5, 0.0, unit, (4, 0, 0)),
        "Infinite": body("kinematic", 0.0, 0.5, 0.0, unit, (6, 0, 0)),
        "Massless": body("dynamic", 1.0, 0.5, 0.0, shape("box", extents=[1.0, 2.0, 0.5]), (8, 0, 0)),
    })


def joints(gltf):
    """Joints of 1D limits: limited, locked and free axes, linear and angular, the joint's node
    turned and placed under a body that is itself under a placed node."""
    plain = material(gltf, 0.5, 0.0)
    rig = gltf.node("Rig", translation=[1.0, 0.0, 0.0])
    unit_box = gltf.shape("box", size=[1.0, 1.0, 1.0])
    base = gltf.node("Base", parent=rig, physics={"motion": {"mass": 1.0},
                                                  "collider": collider(unit_box, material_index=plain)})
    arm = gltf.node("Arm", parent=rig, translation=[0.0, 2.0, 0.0], physics={
        "motion": {"mass": 2.0}, "collider": collider(unit_box, material_index=plain)})
    elbow = gltf.top("physicsJoints", {"limits": [
        linear(0, -0.5, 0.5), linear(1, 0.0, 0.0), angular(0, -45, 90), angular(1, 0, 0)]})
    weld = gltf.top("physicsJoints", {"limits": [linear(axis, 0.0, 0.0) for axis in range(3)] +
                                      [angular(axis, 0, 0) for axis in range(3)]})
    socket = gltf.node("Elbow socket", parent=arm, translation=[0.0, -1.0, 0.0], rotation=TURN_ABOUT_DIAGONAL)
    gltf.node("Elbow", parent=base, translation=[0.0, 1.0, 0.0], rotation=TURN_ABOUT_DIAGONAL, physics={
        "joint": {"connectedNode": socket, "joint": elbow}})
    seam = gltf.node("Weld seam", parent=base, translation=[0.5, 2.0, 0.0])
    gltf.node("Weld", parent=arm, translation=[0.5, 0.0, 0.0], physics={
        "joint": {"connectedNode": seam, "joint": weld}})
    unit = shape("box", extents=[1.0, 1.0, 1.0])
    # glTF's angles turn the connected node relative to the joint's, Bullet's the first body
    # relative to the second: the elbow's -45 to 90 degrees are Bullet's -90 to 45.
    return document({
        "Base": body("dynamic", 1.0, 0.5, 0.0, unit, (1, 0, 0)),
        "Arm": body("dynamic", 2.0, 0.5, 0.0, unit, (1, 2, 0)),
    }, {
        "Elbow": constraint("Base", "Arm", transform((1, 1, 0), TURN_ABOUT_DIAGONAL_BASIS),
                            [(-0.5, 0.5), LOCKED_AXIS, FREE_AXIS], [(-90.0, 45.0), LOCKED_AXIS, FREE_AXIS]),
        "Weld": constraint("Arm", "Base", transform((1.5, 2, 0)), [LOCKED_AXIS] * 3, [LOCKED_AXIS] * 3),
    })


def nested_and_scaled(gltf):
    """Bodies under a scaled node: the body's frame is its node's world transform without the
    scale, which goes into the shape's sizes and offset (a scaled body this writer exported
    keeps its basis through extras)."""
    plain = material(gltf, 0.5, 0.0)
    group = gltf.node("Group", translation=[1.0, 2.0, 3.0], scale=[2.0, 2.0, 2.0])
    ball = gltf.node("Ball", parent=group, translation=[0.5, 0.0, 0.0], physics={"motion": {"mass": 1.5}})
    gltf.node("Ball collider", parent=ball, translation=[0.0, 0.25, 0.0], physics={
        "collider": collider(gltf.shape("sphere", radius=0.5), material_index=plain)})
    gltf.node("Wall", parent=group, translation=[-1.0, 0.0, 0.0], scale=[1.0, 3.0, 4.0], physics={
        "collider": collider(gltf.shape("box", size=[1.0, 0.5, 0.25]), material_index=plain)})
    return document({
        "Ball": body("dynamic", 1.5, 0.5, 0.0, shape("sphere", transform((0, 0.5, 0)), radius=1.0), (2, 2, 3)),
        "Wall": body("static", 0.0, 0.5, 0.0, shape("box", extents=[2.0, 3.0, 2.0]), (-1, 2, 3)),
    })


def names(gltf):
    """A node without a name and the nodes of a name used twice get names from their index."""
    plain = material(gltf, 0.5, 0.0)
    unit_box = gltf.shape("box", size=[1.0, 1.0, 1.0])
    for x in (0.0, 2.0):
        gltf.node("Crate", translation=[x, 0.0, 0.0], physics={"collider": collider(unit_box, material_index=plain)})
    gltf.node(None, translation=[4.0, 0.0, 0.0], physics={"collider": collider(unit_box, material_index=plain)})
    unit = shape("box", extents=[1.0, 1.0, 1.0])
    return document({
        "node-0": body("static", 0.0, 0.5, 0.0, unit, (0, 0, 0)),
        "node-1": body("static", 0.0, 0.5, 0.0, unit, (2, 0, 0)),
        "node-2": body("static", 0.0, 0.5, 0.0, unit, (4, 0, 0)),
    })


# The files with one construct the document has no form for, beside a floor it has. Each
# function writes the glTF and returns the error's message (the node, then the construct;
# radii bottom first) and what skip_unsupported leaves: the document without the construct
# (without its body, where the body has no form without it; a joint or body otherwise keeps
# the rest), and the name of the node the report lists.

def floor(gltf):
    gltf.node("Floor", physics={"collider": collider(gltf.shape("box", size=[4.0, 0.5, 4.0]),
                                                     material_index=material(gltf, 0.5, 0.0))})
    return body("static", 0.0, 0.5, 0.0, shape("box", extents=[4.0, 0.5, 4.0]))


def two_bodies(gltf):
    """The floor and a dynamic block above it, for joints between them."""
    bodies = {"Floor": floor(gltf)}
    gltf.node("Block", translation=[0.0, 1.0, 0.0], physics={"motion": {"mass": 1.0}, "collider": collider(
        gltf.shape("box", size=[1.0, 1.0, 1.0]), material_index=0)})
    bodies["Block"] = block((0, 1, 0))
    return bodies


def block(translation):
    return body("dynamic", 1.0, 0.5, 0.0, shape("box", extents=[1.0, 1.0, 1.0]), translation)


def joint_between(gltf, name, limits, drives=None):
    """A joint on the block towards the floor."""
    joint = {"limits": limits}
    if drives is not None:
        joint["drives"] = drives
    gltf.node(name, parent=1, physics={"joint": {"connectedNode": 0, "joint": gltf.top("physicsJoints", joint)}})


def block_to_floor(linear_limits, angular_limits):
    """The constraint of a joint of joint_between, at the block's origin."""
    return constraint("Block", "Floor", transform((0, 1, 0)), linear_limits, angular_limits)


def tapered_capsule(gltf):
    bodies = {"Floor": floor(gltf)}
    gltf.node("Tapered", translation=[0.0, 1.0, 0.0], physics={"motion": {"mass": 1.0}, "collider": collider(
        gltf.shape("capsule", height=1.0, radiusTop=0.5, radiusBottom=0.25), material_index=0)})
    return "Node 'Tapered' (#1): a capsule with radii 0.25 and 0.5 is not supported", document(bodies), "Tapered"


def cone_limit(gltf):
    bodies = two_bodies(gltf)
    joint_between(gltf, "Swivel", [{"angularAxes": [0, 2], "max": 0.5}, linear(0, 0.0, 0.0)])
    left = block_to_floor([LOCKED_AXIS, FREE_AXIS, FREE_AXIS], [FREE_AXIS] * 3)
    return ("Node 'Swivel' (#2): a cone or distance limit is not supported", document(bodies, {"Swivel": left}),
            "Swivel")


def distance_limit(gltf):
    bodies = two_bodies(gltf)
    joint_between(gltf, "Rope", [{"linearAxes": [0, 1, 2], "max": 2.0}])
    left = block_to_floor([FREE_AXIS] * 3, [FREE_AXIS] * 3)
    return "Node 'Rope' (#2): a cone or distance limit is not supported", document(bodies, {"Rope": left}), "Rope"


def drive(gltf):
    bodies = two_bodies(gltf)
    joint_between(gltf, "Motor", [linear(axis, 0.0, 0.0) for axis in range(3)] + [angular(0, 0, 0), angular(1, 0, 0)],
                  drives=[{"type": "angular", "mode": "force", "axis": 2, "velocityTarget": 1.0, "damping": 1.0}])
    left = block_to_floor([LOCKED_AXIS] * 3, [LOCKED_AXIS, LOCKED_AXIS, FREE_AXIS])
    return "Node 'Motor' (#2): a joint drive is not supported", document(bodies, {"Motor": left}), "Motor"


def collision_filter(gltf):
    bodies = {"Floor": floor(gltf)}
    gltf.top("collisionFilters", {"collisionSystems": ["debris"], "notCollideWithSystems": ["debris"]})
    gltf.node("Filtered", translation=[0.0, 1.0, 0.0], physics={"motion": {"mass": 1.0}, "collider": collider(
        gltf.shape("box", size=[1.0, 1.0, 1.0]), material_index=0, collisionFilter=0)})
    bodies["Filtered"] = block((0, 1, 0))
    return ("Node 'Filtered' (#1): a collision filter of systems other than bit-N is not supported", document(bodies),
            "Filtered")


def mesh_on_moving_body(gltf):
    bodies = {"Floor": floor(gltf)}
    gltf.node("Slab", translation=[0.0, 1.0, 0.0], mesh=gltf.mesh(FLOOR_CORNERS, FLOOR_TRIANGLES, UNSIGNED_INT),
              physics={"motion": {"mass": 1.0}, "collider": collider(node=1, material_index=0)})
    return "Node 'Slab' (#1): a mesh on a moving body is not supported", document(bodies), "Slab"


def joint_to_the_world(gltf):
    bodies = two_bodies(gltf)
    anchor = gltf.node("Hook", translation=[0.0, 3.0, 0.0])
    gltf.node("Anchor", parent=1, physics={"joint": {"connectedNode": anchor, "joint": gltf.top(
        "physicsJoints", {"limits": [linear(axis, 0.0, 0.0) for axis in range(3)]})}})
    return "Node 'Anchor' (#3): a joint attached to the world is not supported", document(bodies), "Anchor"


# The files of what only physics-02 holds: each gives a physics-02 document.

HALF_TURN_ABOUT_X_BASIS = [[1.0, 0.0, 0.0], [0.0, -1.0, 0.0], [0.0, 0.0, -1.0]]


def cone(gltf):
    """A cylinder of one radius 0 is a cone; one wider at its top is a cone turned over."""
    bodies = {"Floor": floor(gltf)}
    gltf.node("Cone", translation=[0.0, 1.0, 0.0], physics={"motion": {"mass": 1.0}, "collider": collider(
        gltf.shape("cylinder", height=2.0, radiusTop=1.25, radiusBottom=0.0), material_index=0)})
    gltf.node("Spike", translation=[3.0, 1.0, 0.0], physics={"motion": {"mass": 1.0}, "collider": collider(
        gltf.shape("cylinder", height=1.5, radiusTop=0.0, radiusBottom=0.5), material_index=0)})
    bodies["Cone"] = body("dynamic", 1.0, 0.5, 0.0, shape("cone", transform(basis=HALF_TURN_ABOUT_X_BASIS),
                                                         radius=1.25, length=2.0, axis="y"), (0, 1, 0))
    bodies["Spike"] = body("dynamic", 1.0, 0.5, 0.0, shape("cone", radius=0.5, length=1.5, axis="y"), (3, 1, 0))
    return document(bodies)


def plane(gltf):
    """A static plane: the xz plane of the collider's node, facing its y, in the body's frame."""
    gltf.node("Ground", translation=[0.0, -1.0, 0.0], physics={"collider": collider(
        gltf.shape("plane"), material_index=material(gltf, 0.5, 0.0))})
    wall = gltf.node("Roof", extras={"morvex": {"body": True}})
    gltf.node("Ceiling", parent=wall, translation=[0.0, 2.0, 0.0], rotation=[1.0, 0.0, 0.0, 0.0],
              physics={"collider": collider(gltf.shape("plane"), material_index=0)})
    turned = shape("plane", normal=[0.0, -1.0, 0.0], constant=-2.0)
    return document({"Ground": body("static", 0.0, 0.5, 0.0, shape("plane", normal=[0.0, 1.0, 0.0], constant=0.0),
                                    (0, -1, 0)),
                     "Roof": body("static", 0.0, 0.5, 0.0, turned)})


def several_colliders(gltf):
    """Several colliders under one motion make a compound, a child each, in the nodes' order."""
    bodies = {"Floor": floor(gltf)}
    cart = gltf.node("Cart", translation=[0.0, 1.0, 0.0], physics={"motion": {"mass": 1.0}})
    wheel = gltf.shape("sphere", radius=0.25)
    for x in (-0.5, 0.5):
        gltf.node("Cart wheel", parent=cart, translation=[x, 0.0, 0.0], physics={"collider": collider(
            wheel, material_index=0)})
    wheels = [{"transform": transform((x, 0.0, 0.0)), "shape": {"type": "sphere", "radius": 0.25}} for x in (-0.5, 0.5)]
    bodies["Cart"] = body("dynamic", 1.0, 0.5, 0.0, shape("compound", children=wheels), (0, 1, 0))
    return document(bodies)


def trigger(gltf):
    """A trigger is Bullet's sensor, a body without contact response."""
    bodies = {"Floor": floor(gltf)}
    gltf.node("Sensor", translation=[0.0, 1.0, 0.0], physics={"trigger": {"geometry": {
        "shape": gltf.shape("box", size=[1.0, 1.0, 1.0])}}})
    bodies["Sensor"] = dict(body("static", 0.0, DEFAULT_FRICTION, 0.0, shape("box", extents=[1.0, 1.0, 1.0]), (0, 1, 0)),
                            collision_flags=["static", "no_contact_response"])
    return document(bodies)


def filters_and_velocities(gltf):
    """Collision systems named by Bullet's bits, and the velocities a motion starts with."""
    bodies = {"Floor": floor(gltf)}
    gltf.top("collisionFilters", {"collisionSystems": ["bit-2"], "notCollideWithSystems": ["bit-0"]})
    gltf.node("Filtered", translation=[0.0, 1.0, 0.0], physics={
        "motion": {"mass": 1.0, "linearVelocity": [1.0, 0.0, -2.0], "angularVelocity": [0.0, 0.5, 0.0]},
        "collider": collider(gltf.shape("box", size=[1.0, 1.0, 1.0]), material_index=0, collisionFilter=0)})
    bodies["Filtered"] = dict(block((0, 1, 0)), linear_velocity=[1.0, 0.0, -2.0], angular_velocity=[0.0, 0.5, 0.0],
                              collision_filter_group=4, collision_filter_mask=-2)
    return document(bodies)


SUPPORTED = [all_shapes, motions, joints, nested_and_scaled, names]
PHYSICS_02_SUPPORTED = [cone, plane, several_colliders, trigger, filters_and_velocities]
UNSUPPORTED = [tapered_capsule, cone_limit, distance_limit, drive, collision_filter, mesh_on_moving_body,
               joint_to_the_world]


def shared_hull_file(bodies, points):
    """GLB bytes: one mesh of the points, and bodies that each have a motion without a mass and
    the mesh's hull as collider, on a node of its own outside the scene."""
    gltf = GltfFile()
    mesh = gltf.mesh(points, [0, 1, 2], UNSIGNED_INT)
    geometry = len(gltf.json["nodes"])
    gltf.json["nodes"].append({"mesh": mesh})
    for i in range(bodies):
        gltf.node("b%d" % i, translation=[2.0 * i, 0.0, 0.0],
                  physics={"motion": {}, "collider": collider(node=geometry, convex_hull=True)})
    return glb(gltf.finished(None), bytes(gltf.data))


def sphere_points(count):
    """Points on a unit sphere (a spiral of the golden angle), float32 values."""
    points = []
    for i in range(count):
        z = 1.0 - 2.0 * (i + 0.5) / count
        radius = (1.0 - z * z) ** 0.5
        angle = i * GOLDEN_ANGLE
        points.append([float32(value) for value in (radius * math.cos(angle), radius * math.sin(angle), z)])
    return points


def float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def written(case):
    """The case's glTF, and what its function says the import must give."""
    gltf = GltfFile()
    return gltf, case(gltf)


def write_all(directory):
    """Every file in each container into directory; returns the paths of the glTF files."""
    os.makedirs(directory, exist_ok=True)
    paths = []
    for case in SUPPORTED + PHYSICS_02_SUPPORTED + UNSUPPORTED:
        gltf = written(case)[0]
        for container in CONTAINERS if gltf.data else [DATA_URI, GLB]:
            paths.append(gltf.write(os.path.join(directory, case.__name__ + container), container))
    return paths


if __name__ == "__main__":
    for written_path in write_all(sys.argv[1]):
        print(written_path)

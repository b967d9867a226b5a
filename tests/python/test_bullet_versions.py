"""convert_to_json over files that Bullet 2.76 to 3.25 wrote in three layouts (tests/fixtures/bullet-versions),
each document checked against what the writing Bullet held just before it serialized the world."""
import json
import math
import os
import struct

import pytest

import _morvex_bullet_api as module
from documents import f32

VERSIONS_DIR = os.path.join(os.path.dirname(__file__), "..", "fixtures", "bullet-versions")
CORPUS_DIR = os.path.join(VERSIONS_DIR, "corpus")
TRUTH_DIR = os.path.join(VERSIONS_DIR, "truth")
# Each file as "<version>/<layout>/<scene>".
FILES = sorted(os.path.join(version, layout, scene[:-len(".bullet")])
               for version in os.listdir(CORPUS_DIR)
               for layout in os.listdir(os.path.join(CORPUS_DIR, version))
               for scene in os.listdir(os.path.join(CORPUS_DIR, version, layout)) if scene.endswith(".bullet"))

DOUBLE_LAYOUT = "double-64"
UNPARSABLE = "Can't parse input as bullet data"
ANY_MESSAGE = None

# The ValueError of every file that gives no document; every other file converts and matches its truth.
SCENE_ERRORS = {
    "hinge": "Constraint hinge (#0) is not 6dof, but we only support those",
}
# Bullet's own importer crashes on these: the BVH records of the 2.76 mesh files do not fit their chunks, and
# the 32-bit 2.76 compound's shape crashes its shape conversion (there any ValueError will do).
FILE_ERRORS = {
    "2.76/double-64/supported": UNPARSABLE,
    "2.76/double-64/scaled": UNPARSABLE,
    "2.76/float-64/supported": UNPARSABLE,
    "2.76/float-64/scaled": UNPARSABLE,
    "2.76/float-32/supported": UNPARSABLE,
    "2.76/float-32/scaled": UNPARSABLE,
    "2.76/float-32/compound1": ANY_MESSAGE,
}

SHAPE_KINDS = {0: "box", 8: "sphere", 10: "capsule", 13: "cylinder", 4: "hull", 21: "mesh", 31: "compound"}
AXES = ["x", "y", "z"]
KINEMATIC_FLAG = 2

# The "supported" scene's joint: frame A sits at (1, 0, 0) in the box, unturned; the limits were set from
# float literals, so double-precision files hold them widened from float.
JOINT_OFFSET_IN_BOX = [1.0, 0.0, 0.0]
LINEAR_LIMITS = {"upper": [0.5, 0.0, 0.0], "lower": [-0.5, 0.0, 0.0]}
ANGULAR_LIMITS_RADIANS = [f32(0.3), f32(0.2), f32(0.1)]
# The box is turned 0.5 rad about z.
BOX_TURN = 0.5


def read(path):
    with open(path, "rb") as source:
        return source.read()


def truth(name):
    with open(os.path.join(TRUTH_DIR, name + ".json")) as source:
        return json.load(source)


def expected_error(name):
    """(True, message or ANY_MESSAGE) for a file that raises ValueError, (False, None) for one that converts."""
    if name in FILE_ERRORS:
        return True, FILE_ERRORS[name]
    scene = os.path.basename(name)
    return (True, SCENE_ERRORS[scene]) if scene in SCENE_ERRORS else (False, None)


def float32_step(value):
    """The distance from a float32 to the next one away from zero."""
    bits, = struct.unpack("<I", struct.pack("<f", abs(value)))
    following, = struct.unpack("<f", struct.pack("<I", bits + 1))
    return following - abs(value)


class Comparison:
    """Collects where a document differs from its truth. A single-precision file must give the truth's value
    narrowed to float32, within one float32 step where Bullet or the reader computed it from the stored
    values; a double-precision file must give the truth to the 9 digits it is printed with."""

    def __init__(self, layout):
        self.double = layout == DOUBLE_LAYOUT
        self.mismatches = []

    def differ(self, path, expected, actual):
        self.mismatches.append("%s: expected %r, got %r" % (path, expected, actual))

    def equal(self, path, actual, expected):
        if actual != expected:
            self.differ(path, expected, actual)

    def number(self, path, actual, expected, computed=False):
        if type(actual) is not float:
            self.differ(path, expected, actual)
        elif self.double:
            if not math.isclose(actual, expected, rel_tol=1e-8):
                self.differ(path, expected, actual)
        elif abs(actual - f32(expected)) > (float32_step(f32(expected)) if computed else 0.0):
            self.differ(path, f32(expected), actual)

    def numbers(self, path, actual, expected, computed=False):
        if type(actual) is not list or len(actual) != len(expected):
            self.differ(path, expected, actual)
            return
        for index, (actual_item, expected_item) in enumerate(zip(actual, expected)):
            if isinstance(expected_item, list):
                self.numbers("%s/%d" % (path, index), actual_item, expected_item, computed)
            else:
                self.number("%s/%d" % (path, index), actual_item, expected_item, computed)

    def exact_double(self, path, actual, expected, tolerance):
        """A value the truth's 9 digits cannot tell from its float32 narrowing."""
        if not abs(actual - expected) <= tolerance:
            self.differ(path, expected, actual)


def columns(rows):
    return [[rows[row][column] for row in range(3)] for column in range(3)]


def body_type(body):
    if body["flags"] & KINEMATIC_FLAG:
        return "kinematic"
    return "static" if body["inv_mass"] == 0 else "dynamic"


def mesh_summary(shape):
    """The triangle count and the bounds of the vertices the triangles use."""
    indices, vertices = shape.get("indices", []), shape.get("vertices", [])
    used = [vertices[index] for index in indices]
    if not used:
        return len(indices) // 3, None, None
    return len(indices) // 3, [min(v[axis] for v in used) for axis in range(3)], \
        [max(v[axis] for v in used) for axis in range(3)]


def compare_shape(comparison, path, actual, expected):
    kind = SHAPE_KINDS[expected["type"]]
    if kind == "compound":
        [child] = expected["children"]
        comparison.numbers(path + "/transform/translation", actual.get("transform", {}).get("translation"),
                           child["origin"])
        compare_shape(comparison, path, actual, child["shape"])
        return
    comparison.equal(path + "/type", actual.get("type"), kind)
    if kind == "box":
        comparison.numbers(path + "/extents", actual.get("extents"), [2 * h for h in expected["half_extents"]],
                           computed=True)
    elif kind == "sphere":
        comparison.number(path + "/radius", actual.get("radius"), expected["radius"], computed=True)
    elif kind in ("capsule", "cylinder"):
        up_axis = expected["up_axis"]
        comparison.equal(path + "/axis", actual.get("axis", "y"), AXES[up_axis])
        comparison.number(path + "/radius", actual.get("radius"), expected["radius"], computed=True)
        half_length = expected["half_height"] if kind == "capsule" else expected["half_extents"][up_axis]
        comparison.number(path + "/length", actual.get("length"), 2 * half_length, computed=True)
    elif kind == "hull":
        comparison.numbers(path + "/points", actual.get("points"), expected["points"], computed=True)
    else:
        triangles, low, high = mesh_summary(actual)
        comparison.equal(path + " triangles", triangles, expected["triangles"])
        comparison.numbers(path + " low", low, expected["low"], computed=True)
        comparison.numbers(path + " high", high, expected["high"], computed=True)


def compare_body(comparison, path, actual, expected):
    comparison.equal(path + "/type", actual["type"], body_type(expected))
    inverse_mass = expected["inv_mass"]
    if inverse_mass == 0:
        comparison.equal(path + "/mass", actual["mass"], 0.0)
    else:
        mass = 1.0 / inverse_mass if comparison.double else 1.0 / f32(inverse_mass)
        comparison.number(path + "/mass", actual["mass"], mass, computed=True)
    comparison.numbers(path + "/transform/translation", actual["transform"]["translation"],
                       expected["translation"])
    comparison.numbers(path + "/transform/basis", actual["transform"]["basis"], columns(expected["basis"]))
    compare_shape(comparison, path + "/shape", actual["shape"], expected["shape"])


def compare_joint(comparison, path, actual, box):
    """The six_dof joint's frame in world coordinates: the box's transform applied to frame A."""
    comparison.equal(path + "/body_a_name", actual["body_a_name"], "box")
    comparison.equal(path + "/body_b_name", actual["body_b_name"], "sphere")
    rows = box["basis"]
    origin = [box["translation"][i] + sum(rows[i][j] * JOINT_OFFSET_IN_BOX[j] for j in range(3))
              for i in range(3)]
    comparison.numbers(path + "/transform/translation", actual["transform"]["translation"], origin, computed=True)
    comparison.numbers(path + "/transform/basis", actual["transform"]["basis"], columns(rows), computed=True)
    comparison.equal(path + "/linear_limits", actual["linear_limits"], LINEAR_LIMITS)
    degrees = [math.degrees(r) if comparison.double else f32(math.degrees(r)) for r in ANGULAR_LIMITS_RADIANS]
    comparison.numbers(path + "/angular_limits/upper", actual["angular_limits"]["upper"], degrees, computed=True)
    comparison.numbers(path + "/angular_limits/lower", actual["angular_limits"]["lower"], [-d for d in degrees],
                       computed=True)


def compare_double_precision(comparison, document):
    """Values of the "supported" scene that only double precision gets right to 1e-15 (1e-12 relative for
    degrees)."""
    cos, sin = math.cos(BOX_TURN), math.sin(BOX_TURN)
    box_basis = document["bodies"]["box"]["transform"]["basis"]
    joint = document["constraints"]["six_dof"]
    joint_origin = joint["transform"]["translation"]
    for path, actual, expected in [("/bodies/box/transform/basis/0/0", box_basis[0][0], cos),
                                   ("/bodies/box/transform/basis/0/1", box_basis[0][1], sin),
                                   ("/bodies/box/transform/basis/1/0", box_basis[1][0], -sin),
                                   ("/constraints/six_dof/transform/translation/0", joint_origin[0], cos),
                                   ("/constraints/six_dof/transform/translation/1", joint_origin[1], sin)]:
        comparison.exact_double(path, actual, expected, 1e-15)
    for index, radians in enumerate(ANGULAR_LIMITS_RADIANS):
        expected = math.degrees(radians)
        comparison.exact_double("/constraints/six_dof/angular_limits/upper/%d" % index,
                                joint["angular_limits"]["upper"][index], expected, 1e-12 * expected)


def mismatches(name, document):
    _, layout, scene = name.split("/")
    expected = truth(name)
    comparison = Comparison(layout)
    bodies = {body["name"]: body for body in expected["bodies"]}
    comparison.equal("/bodies names", sorted(document["bodies"]), sorted(bodies))
    for body_name in sorted(set(bodies) & set(document["bodies"])):
        compare_body(comparison, "/bodies/" + body_name, document["bodies"][body_name], bodies[body_name])
    joints = ["six_dof"] if scene == "supported" else []
    comparison.equal("/constraints names", sorted(document["constraints"]), joints)
    if joints and "six_dof" in document["constraints"]:
        compare_joint(comparison, "/constraints/six_dof", document["constraints"]["six_dof"], bodies["box"])
        if comparison.double and "box" in document["bodies"]:
            compare_double_precision(comparison, document)
    return comparison.mismatches


def test_every_file_has_its_truth():
    assert FILES and all(os.path.exists(os.path.join(TRUTH_DIR, name + ".json")) for name in FILES)
    assert sorted(set(FILE_ERRORS) - set(FILES)) == []


@pytest.mark.parametrize("name", FILES)
def test_bullet_version_file(name):
    data = read(os.path.join(CORPUS_DIR, name + ".bullet"))
    refused, message = expected_error(name)
    if refused:
        with pytest.raises(ValueError) as raised:
            module.convert_to_json(data)
        if message is not ANY_MESSAGE:
            assert str(raised.value) == message
    else:
        assert mismatches(name, module.convert_to_json(data)) == []

"""Scene documents for the tests, and the value rules of a conversion round trip."""
import copy
import math
import struct

SCHEMA_URL = "http://morvex.example/schemas/physics-01.json"
IDENTITY_BASIS = [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]


def footer(x, y, z, legacy_forward=0):
    """An AxisFooter from the direction codes of the X, Y and Z axes."""
    return bytes.fromhex("4a1f923a9cfe1473") + bytes([legacy_forward, x, y, z, 0, 0, 0, 0])


DEFAULT_FOOTER = footer(1, 0, 3)


def f32(value):
    """The nearest float32, widened back to a Python float."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def transform(translation=(0.0, 0.0, 0.0), basis=IDENTITY_BASIS):
    return {"translation": [float(v) for v in translation], "basis": copy.deepcopy(basis)}


def limits(upper=(0.0, 0.0, 0.0), lower=(0.0, 0.0, 0.0)):
    return {"upper": [float(v) for v in upper], "lower": [float(v) for v in lower]}


def body(shape, body_type="dynamic", mass=1.0, friction=0.5, restitution=0.0, placement=None):
    return {"type": body_type, "mass": mass, "friction": friction, "restitution": restitution,
            "transform": placement or transform(), "shape": shape}


def constraint(body_a, body_b, frame=None, linear=None, angular=None):
    return {"body_a_name": body_a, "body_b_name": body_b, "transform": frame or transform(),
            "linear_limits": linear or limits(), "angular_limits": angular or limits()}


def rotation(axis, degrees):
    """A basis (local axes in the parent frame) rotated about a unit axis."""
    x, y, z = axis
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    t = 1.0 - c
    columns = [[t * x * x + c, t * x * y + s * z, t * x * z - s * y],
               [t * x * y - s * z, t * y * y + c, t * y * z + s * x],
               [t * x * z + s * y, t * y * z - s * x, t * z * z + c]]
    return columns


def bullet_angle_degrees(degrees):
    """Degrees -> Bullet's stored radians (normalised to -pi..pi) -> degrees, in float32 as both sides do."""
    pi, two_pi = f32(math.pi), f32(2.0 * math.pi)
    radians = f32(f32(degrees) * f32(0.017453292))
    radians = f32(math.fmod(radians, two_pi))
    if radians < -pi:
        radians = f32(radians + two_pi)
    elif radians > pi:
        radians = f32(radians - two_pi)
    return f32(radians * 57.2957763671875)


def clamp_unit(value):
    value = f32(value)
    if not value > 0.0:
        return 0.0
    return min(value, 1.0)


def is_identity_transform(value):
    identity = [0.0, 0.0, 0.0] + [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]
    components = value["translation"] + [c for row in value["basis"] for c in row]
    return all(not abs(f32(f32(c) - i)) > 0.0001 for c, i in zip(components, identity))


def narrowed(value):
    """Every float of a document narrowed to float32."""
    if isinstance(value, dict):
        return {key: narrowed(item) for key, item in value.items()}
    if isinstance(value, list):
        return [narrowed(item) for item in value]
    if isinstance(value, float):
        return f32(value)
    return value


def expected_round_trip(document):
    """What convert_to_json(convert_from_json(document)) returns, by the documented rules."""
    expected = narrowed(document)
    if expected.get("coordinate_system") == ["right", "up", "backward"]:
        del expected["coordinate_system"]
    for entry in expected["bodies"].values():
        if entry["mass"] != 0.0:
            entry["mass"] = f32(1.0 / f32(1.0 / entry["mass"]))
        entry["friction"] = clamp_unit(entry["friction"])
        entry["restitution"] = clamp_unit(entry["restitution"])
        shape = entry["shape"]
        if "transform" in shape and is_identity_transform(shape["transform"]):
            del shape["transform"]
        if shape.get("axis") == "y":
            del shape["axis"]
    for entry in expected["constraints"].values():
        for bound in ("upper", "lower"):
            angles = entry["angular_limits"][bound]
            entry["angular_limits"][bound] = [bullet_angle_degrees(a) for a in angles]
    expected["$schema"] = SCHEMA_URL
    return expected


def assert_documents_match(actual, expected, path=""):
    """Whole-document comparison: same keys, types and strings; floats within a few float32 steps
    (box dimensions and joint frames are recomputed by Bullet)."""
    if isinstance(expected, dict):
        assert isinstance(actual, dict), path
        assert sorted(actual) == sorted(expected), path
        for key in expected:
            assert_documents_match(actual[key], expected[key], path + "/" + key)
    elif isinstance(expected, list):
        assert isinstance(actual, list) and len(actual) == len(expected), path
        for index, (a, e) in enumerate(zip(actual, expected)):
            assert_documents_match(a, e, "%s/%d" % (path, index))
    elif isinstance(expected, float):
        assert type(actual) is float, path
        # A joint frame comes back as body transform x frame in the body: its origin carries the
        # rounding of body translations up to 100 (a float32 step there is 7.6e-6).
        joint_origin = path.startswith("/constraints/") and "/transform/translation/" in path
        abs_tol = 1e-4 if joint_origin else 1e-5
        assert math.isclose(actual, expected, rel_tol=1e-5, abs_tol=abs_tol), "%s: %r != %r" % (path, actual, expected)
    else:
        assert type(actual) is type(expected) and actual == expected, "%s: %r != %r" % (path, actual, expected)

"""Sizes and numbers of glTF files: every offset, length, stride and count a file gives is checked
without wrapping around, at the edges of 32 and 64 bits and of doubles' whole numbers, each with
its message; and the numbers the writer puts in glTF's JSON read back exactly, however large."""
import copy
import json
import struct

import pytest

from morvex_bullet import _core
import gltf_files
import morvex_bullet
from documents import body, transform
from test_gltf import BALL, collider_node, expected_document, gltf_round_trip, hand_written


def rock_file():
    """A convex hull of eight points: its GLB's JSON (two views, two accessors, one 168-byte
    buffer) and the buffer's bytes."""
    gltf = gltf_files.GltfFile()
    gltf.node("Rock", mesh=gltf.mesh(gltf_files.BLOCK_CORNERS, gltf_files.BLOCK_TRIANGLES, gltf_files.UNSIGNED_SHORT),
              physics={"motion": {"mass": 2.0}, "collider": gltf_files.collider(node=0, convex_hull=True)})
    return gltf.finished(None), bytes(gltf.data)


def changed(where, key, value):
    """The rock's GLB with one member of the first item of accessors, bufferViews or buffers set."""
    asset, data = rock_file()
    asset = copy.deepcopy(asset)
    asset[where][0][key] = value
    return gltf_files.glb(asset, data)


def refusal(data):
    with pytest.raises(ValueError) as raised:
        morvex_bullet.from_gltf(data)
    return str(raised.value)


ACCESSOR_PAST_VIEW = "Accessor #0 does not fit buffer view #0 of 96 bytes"
VIEW_PAST_BUFFER = "Buffer view #0 does not fit buffer #0 of 168 bytes"
EDGES = [2 ** 32, 2 ** 53, 2 ** 64 - 1]

FIELDS = [
    ("accessors", "byteOffset", lambda value: ACCESSOR_PAST_VIEW),
    ("accessors", "count", lambda value: ACCESSOR_PAST_VIEW),
    ("accessors", "bufferView", lambda value: "Buffer view #%d does not exist" % value),
    ("bufferViews", "byteOffset", lambda value: VIEW_PAST_BUFFER),
    ("bufferViews", "byteLength", lambda value: VIEW_PAST_BUFFER),
    ("bufferViews", "byteStride", lambda value: ACCESSOR_PAST_VIEW),
    ("bufferViews", "buffer", lambda value: "Buffer view #0: its buffer does not exist"),
    ("buffers", "byteLength", lambda value: "Buffer #0 holds 168 bytes of its %d" % value),
]


@pytest.mark.parametrize("where, key, value", [
    pytest.param(where, key, value, id="%s-%s-%d" % (where, key, value))
    for where, key, _ in FIELDS for value in EDGES])
def test_sizes_at_the_edges_are_refused(where, key, value):
    message = next(message for place, name, message in FIELDS if (place, name) == (where, key))
    assert refusal(changed(where, key, value)) == message(value)


@pytest.mark.parametrize("where, key, value, message", [
    # 2^64 - 96 + 96 wraps to 0: the start of the bytes would lie 96 bytes before the buffer.
    ("bufferViews", "byteOffset", 2 ** 64 - 96, VIEW_PAST_BUFFER),
    ("accessors", "byteOffset", 2 ** 64 - 96, ACCESSOR_PAST_VIEW),
    ("bufferViews", "byteLength", 2 ** 64 - 8, VIEW_PAST_BUFFER),
    # (8 - 1) * 2^61 wraps to 2^61 * 7 mod 2^64, an offset far outside
    ("bufferViews", "byteStride", 2 ** 61, ACCESSOR_PAST_VIEW),
    ("accessors", "count", 2 ** 62 + 1, ACCESSOR_PAST_VIEW),
])
def test_sums_and_products_that_would_wrap_around_are_refused(where, key, value, message):
    assert refusal(changed(where, key, value)) == message


@pytest.mark.parametrize("where, key, value, message", [
    ("accessors", "count", -1, "Accessor #0: its count is not a whole number of 0 or more"),
    ("accessors", "byteOffset", 1.5, "Accessor #0: its byteOffset is not a whole number of 0 or more"),
    ("accessors", "bufferView", "0", "Accessor #0: its bufferView is not a whole number of 0 or more"),
    ("bufferViews", "byteStride", 12.0, "Buffer view #0: its byteStride is not a whole number of 0 or more"),
    ("bufferViews", "byteOffset", -(2 ** 63), "Buffer view #0: its byteOffset is not a whole number of 0 or more"),
    ("buffers", "byteLength", None, "Buffer #0: its byteLength is not a whole number of 0 or more"),
    ("bufferViews", "byteStride", 8, "Buffer view #0: its byteStride 8 is less than the 12 bytes of an element"),
    # Past 2^64 - 1 the JSON parser refuses the number itself.
    ("accessors", "count", 2 ** 64, "Can't parse input as glTF: Problem while parsing a number"),
])
def test_sizes_that_are_no_unsigned_integers_are_refused(where, key, value, message):
    assert refusal(changed(where, key, value)) == message


def test_items_that_are_no_objects_are_refused():
    asset, data = rock_file()
    asset["accessors"][0] = 5
    assert refusal(gltf_files.glb(asset, data)) == "Accessor #0 is not an object"
    asset, data = rock_file()
    asset["bufferViews"][0] = []
    assert refusal(gltf_files.glb(asset, data)) == "Buffer view #0 is not an object"


def test_a_strided_view_reads_every_element_within_it():
    asset, data = rock_file()
    # The eight points again, 16 bytes apart: the last ends 4 bytes before the view does.
    strided = b"".join(data[i:i + 12] + b"\xff" * 4 for i in range(0, 96, 12))
    asset["bufferViews"][0].update(byteOffset=len(data), byteLength=len(strided), byteStride=16)
    asset["buffers"][0]["byteLength"] = len(data) + len(strided)
    document = morvex_bullet.from_gltf(gltf_files.glb(asset, data + strided))
    assert document["bodies"]["Rock"]["shape"]["points"] == gltf_files.BLOCK_CORNERS
    asset["accessors"][0]["byteOffset"] = 8
    assert refusal(gltf_files.glb(asset, data + strided)) == "Accessor #0 does not fit buffer view #0 of 128 bytes"


@pytest.mark.parametrize("axis", [3, 2 ** 32, 2 ** 32 + 1, 2 ** 64 - 1, -1, 0.5, "x"])
def test_a_joint_limit_on_an_axis_beyond_2_is_refused(axis):
    # 2^32 and 2^32 + 1 were read as axes 0 and 1, cut to 32 bits.
    joint = {"name": "pin", "extensions": {"KHR_physics_rigid_bodies": {"joint": {"connectedNode": 2, "joint": 0}}}}
    ball = dict(collider_node("Ball", 0, {"mass": 1.0}), children=[1])
    limit = {"linearAxes": [axis], "min": 0.0, "max": 0.0}
    data = hand_written([ball, joint, collider_node("Floor", 0)], [BALL], joints=[{"limits": [limit]}], roots=[0, 2])
    assert refusal(data) == "Node 'pin' (#1): its joint limits an axis other than 0, 1 or 2"


@pytest.mark.parametrize("child", [2, 2 ** 32, 2 ** 64 - 1, -1, 1.5, "1", None])
def test_children_that_are_no_nodes_are_refused(child):
    ball = dict(collider_node("Ball", 0, {"mass": 1.0}), children=[1, child])
    data = hand_written([ball, {"name": "inside"}], [BALL], roots=[0])
    assert refusal(data) == "Node #0: its children are not nodes of their own"


def glb_with(offset, value):
    data = bytearray(gltf_files.glb(*rock_file()))
    struct.pack_into("<I", data, offset, value)
    return bytes(data)


def test_glb_lengths_at_their_32_bit_edge():
    json_length = struct.unpack_from("<I", gltf_files.glb(*rock_file()), 12)[0]
    size = len(gltf_files.glb(*rock_file()))
    assert refusal(glb_with(12, 2 ** 32 - 1)) == "GLB data of %d bytes has no JSON chunk within it" % size
    assert refusal(glb_with(20 + json_length, 2 ** 32 - 1)) == "Buffer #0 holds 0 bytes of its 168"
    # A total length beyond the data is read as far as the data goes.
    document = morvex_bullet.from_gltf(glb_with(8, 2 ** 32 - 1))
    assert document["bodies"]["Rock"]["shape"]["points"] == gltf_files.BLOCK_CORNERS


FLOAT_MAX = 3.4028234663852886e+38
FLOAT_MIN = 1.1754943508222875e-38
FLOAT_DENORMAL_MIN = 1.401298464324817e-45
# 32-bit floats all, as the readers hold them: 1e20 and 1e38 rounded to the nearest float.
LARGE_AND_SMALL = [1.0000000200408773e+20, 9.999999680285692e+37, -9.999999680285692e+37,
                   FLOAT_MAX, -FLOAT_MAX, FLOAT_MIN, FLOAT_DENORMAL_MIN]


def far_scene(value):
    """The value wherever glTF's JSON holds a number of the document: a place, sizes, a mass, a
    coefficient, a joint's frame and limits; and in the buffer, as a mesh's vertex."""
    size = abs(value)
    return {
        "bodies": {
            "box": body({"type": "box", "extents": [size, 1.0, size]}, mass=size, friction=size,
                        placement=transform((value, 0.0, -value))),
            "floor": body({"type": "mesh", "indices": [0, 1, 2],
                           "vertices": [[0.0, 0.0, 0.0], [value, 0.0, 0.0], [0.0, 0.0, value]]}, "static", 0.0),
        },
        "constraints": {
            "slide": {"body_a_name": "box", "body_b_name": "floor", "transform": transform((value, value, 0.0)),
                      "linear_limits": {"lower": [-size, 0.0, 0.0], "upper": [size, 0.0, 0.0]},
                      "angular_limits": {"lower": [0.0] * 3, "upper": [0.0] * 3}},
        },
    }


@pytest.mark.parametrize("binary", [True, False], ids=["glb", "gltf"])
@pytest.mark.parametrize("value", LARGE_AND_SMALL, ids=repr)
def test_large_and_small_numbers_round_trip_exactly(value, binary):
    document = far_scene(value)
    assert gltf_round_trip(document, binary) == expected_document(document)


def test_whole_numbers_beyond_2_to_the_53_are_written_with_an_exponent():
    text = _core.convert_to_gltf(far_scene(1.0000000200408773e+20), binary=False).decode("utf-8")
    assert "1.0000000200408773e+20" in text and "100000002004087734272" not in text
    json.loads(text)
    text = _core.convert_to_gltf(far_scene(2.0 ** 53), binary=False).decode("utf-8")
    assert "9.007199254740992e+15" in text and "9007199254740992" not in text
    text = _core.convert_to_gltf(far_scene(2.0 ** 52), binary=False).decode("utf-8")
    assert "4503599627370496" in text


def test_zeros_keep_their_sign_where_extras_hold_the_placement():
    basis = [[1.0, -0.0, 0.0], [0.0, 1.0, -0.0], [-0.0, 0.0, 1.0]]
    document = {"bodies": {"a": body({"type": "box", "extents": [1.0, 1.0, 1.0],
                                      "transform": transform((0.0, 0.5, 0.0), basis)},
                                     placement=transform((0.0, 0.0, 1.0), basis)),
                           "b": body({"type": "sphere", "radius": 1.0})},
                "constraints": {"c": {"body_a_name": "a", "body_b_name": "b",
                                      "transform": transform((-0.0, 0.0, 0.0), basis),
                                      "linear_limits": {"lower": [0.0] * 3, "upper": [0.0] * 3},
                                      "angular_limits": {"lower": [0.0] * 3, "upper": [0.0] * 3}}}}
    text = _core.convert_to_gltf(document, binary=False).decode("utf-8")
    assert '"basis":[[1,-0.0,0],[0,1,-0.0],[-0.0,0,1]]' in text
    back = gltf_round_trip(document)
    assert json.dumps(back["bodies"]["a"]["transform"]["basis"]) == json.dumps(basis)
    assert json.dumps(back["bodies"]["a"]["shape"]["transform"]["basis"]) == json.dumps(basis)
    assert json.dumps(back["constraints"]["c"]["transform"]) == json.dumps(transform((-0.0, 0.0, 0.0), basis))

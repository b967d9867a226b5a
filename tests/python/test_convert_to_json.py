"""convert_to_json over files that Bullet's own serializer wrote (the fixtures of the build) and over bytes
derived from them."""
import builtins
import collections
import gc
import json
import os
import re
import struct
import sys
import tracemalloc

import pytest

import _morvex_bullet_api as module
from conftest import BUILD_DIR
from documents import DEFAULT_FOOTER, IDENTITY_BASIS, SCHEMA_URL, body, footer, transform

FIXTURE_DIR = os.path.join(BUILD_DIR, "tests", "fixtures")
FIXTURES = sorted(name[:-len(".bullet")] for name in os.listdir(FIXTURE_DIR) if name.endswith(".bullet"))
if not FIXTURES:
    raise RuntimeError("no fixtures in %s: build the tree first" % FIXTURE_DIR)

UNPARSABLE = "Can't parse input as bullet data"
UNNAMED = re.compile(r"unnamed-0x[0-9a-f]+\Z")
UNNAMED_PLACEHOLDER = "unnamed-0x*"


def fixture(name):
    with open(os.path.join(FIXTURE_DIR, name + ".bullet"), "rb") as source:
        return source.read()


class Members(list):
    """A JSON object as its (key, value) pairs in order; made-up names may repeat."""


def expectation(name):
    with open(os.path.join(FIXTURE_DIR, name + ".expected.json")) as source:
        return json.load(source, object_pairs_hook=Members)


BAD_FOOTER = footer(4, 0, 3)


def patched(data, old, new):
    """The data with its one occurrence of `old` replaced by `new`, of the same length."""
    assert len(old) == len(new) and data.count(old) == 1, (old, data.count(old))
    return data.replace(old, new)


def f32_bytes(value):
    return struct.pack("<f", value)


def placeholder(text):
    return UNNAMED_PLACEHOLDER if UNNAMED.match(text) else text


def normalised(value):
    """Dicts as Members with every made-up name replaced by the placeholder. Made-up names sort by
    address, so entries under the placeholder are put in a fixed order."""
    if isinstance(value, (dict, Members)):
        items = value.items() if isinstance(value, dict) else value
        members = [(placeholder(key), normalised(item)) for key, item in items]
        unnamed = sorted((m for m in members if m[0] == UNNAMED_PLACEHOLDER), key=repr)
        return Members(unnamed.pop(0) if key == UNNAMED_PLACEHOLDER else (key, item) for key, item in members)
    if isinstance(value, list):
        return [normalised(item) for item in value]
    if isinstance(value, str):
        return placeholder(value)
    return value


def assert_same(expected, actual, path="document"):
    """Equal values of the same types, dict keys in the same order."""
    if isinstance(expected, Members):
        assert isinstance(actual, Members), path
        assert [key for key, _ in actual] == [key for key, _ in expected], path
        for (key, expected_item), (_, actual_item) in zip(expected, actual):
            assert_same(expected_item, actual_item, path + "/" + key)
    elif isinstance(expected, list):
        assert type(actual) is list and len(actual) == len(expected), path
        for index, (expected_item, actual_item) in enumerate(zip(expected, actual)):
            assert_same(expected_item, actual_item, "%s/%d" % (path, index))
    else:
        assert type(actual) is type(expected) and actual == expected, (path, expected, actual)


def key_tree(value):
    """The keys of every dict, in order, each with the key tree of its value (None for a value that is
    not a dict)."""
    if isinstance(value, dict):
        return [(key, key_tree(item)) for key, item in value.items()]
    return None


def walk(value):
    yield value
    if isinstance(value, dict):
        for item in value.values():
            yield from walk(item)
    elif isinstance(value, list):
        for item in value:
            yield from walk(item)


@pytest.mark.parametrize("name", FIXTURES)
def test_fixture(name):
    data = fixture(name)
    copy = bytes(bytearray(data))
    expected = expectation(name)
    [(outcome, value)] = expected
    if outcome == "document":
        assert_same(normalised(value), normalised(module.convert_to_json(data)))
    else:
        error = dict(value)
        pattern = re.escape(error["message"]).replace(re.escape(UNNAMED_PLACEHOLDER), r"unnamed-0x[0-9a-f]+")
        with pytest.raises(Exception) as raised:
            module.convert_to_json(data)
        assert type(raised.value) is getattr(builtins, error["type"])
        assert re.fullmatch(pattern, str(raised.value)), str(raised.value)
    assert data == copy


@pytest.mark.parametrize("argument, type_name", [
    (bytearray(b"BULLET"), "bytearray"),
    ("BULLETf_v284", "str"),
    (memoryview(b"BULLET"), "memoryview"),
    (None, "NoneType"),
    (12, "int"),
])
def test_argument_must_be_bytes(argument, type_name):
    with pytest.raises(TypeError) as raised:
        module.convert_to_json(argument)
    assert str(raised.value) == "Binary array (bytes) is expected, got %s" % type_name


def test_bytes_subclass_is_accepted():
    class Payload(bytes):
        pass
    data = fixture("one_box")
    assert module.convert_to_json(Payload(data)) == module.convert_to_json(data)


@pytest.mark.parametrize("data", [
    b"",
    DEFAULT_FOOTER,
    footer(0, 0, 0, 1),
    b"BULLETf_v28",
    b"BULLETf_v28" + DEFAULT_FOOTER,
    b"BULLETf_v284",
    b"x" * 100,
    b"x" * 100 + DEFAULT_FOOTER,
], ids=["empty", "lone footer", "lone legacy footer", "11 bytes", "11 bytes and footer", "header only",
        "no header", "no header and footer"])
def test_inputs_without_bullet_data(data):
    with pytest.raises(ValueError) as raised:
        module.convert_to_json(data)
    assert str(raised.value) == UNPARSABLE


@pytest.mark.parametrize("data", [
    BAD_FOOTER,
    b"x" * 100 + BAD_FOOTER,
    fixture("one_box") + BAD_FOOTER,
    fixture("double_precision_world") + BAD_FOOTER,
    fixture("one_box") + footer(1, 0xff, 0),
], ids=["lone", "after garbage", "after a file", "after a double-precision file", "y byte ff"])
def test_bad_footer_is_reported_before_the_data(data):
    with pytest.raises(ValueError) as raised:
        module.convert_to_json(data)
    assert str(raised.value) == "Invalid axis direction in bullet footer 0x%x" % (0xff if data[-6] == 0xff else 4)


@pytest.mark.parametrize("trailer, coordinate_system", [
    (b"", None),
    (footer(1, 3, 0), ["right", "backward", "up"]),
    (footer(2, 1, 0), ["forward", "right", "up"]),
    (footer(0, 0, 0, 1), ["right", "up", "forward"]),
    (DEFAULT_FOOTER, None),
    (footer(0, 0, 0), None),
], ids=["no footer, gravity down y", "z up", "forward right up", "legacy forward", "default", "legacy backward"])
def test_coordinate_system_from_the_footer(trailer, coordinate_system):
    document = module.convert_to_json(fixture("one_box") + trailer)
    assert document.get("coordinate_system") == coordinate_system
    assert list(document) == (["coordinate_system"] if coordinate_system else []) + ["bodies", "constraints",
                                                                                      "$schema"]
    assert document["$schema"] == SCHEMA_URL


@pytest.mark.parametrize("trailer", [b"", DEFAULT_FOOTER], ids=["no footer", "footer"])
def test_double_precision_data_keeps_its_doubles(trailer):
    double_world = fixture("double_precision_world")
    assert double_world[6:7] == b"d"
    precise = module.convert_to_json(double_world + trailer)["bodies"]["precise"]
    assert precise["transform"]["translation"] == [0.1, 1 / 3, -0.7]
    assert (precise["friction"], precise["restitution"]) == (0.1, 1 / 3)
    # The records say which precision they hold, not the header.
    one_box = fixture("one_box")
    assert module.convert_to_json(one_box[:6] + b"d" + one_box[7:] + trailer) == module.convert_to_json(one_box + trailer)
    with pytest.raises(ValueError) as raised:
        module.convert_to_json(b"BULLETd_v284" + b"x" * 100 + trailer)
    assert str(raised.value) == UNPARSABLE


TRANSFORM_KEYS = [("translation", None), ("basis", None)]
LIMITS_KEYS = [("upper", None), ("lower", None)]


def body_keys(shape_keys):
    return [("type", None), ("mass", None), ("friction", None), ("restitution", None),
            ("transform", TRANSFORM_KEYS), ("shape", shape_keys)]


def test_key_orders():
    document = module.convert_to_json(fixture("all_shapes") + footer(1, 3, 0))
    axial = [("type", None), ("axis", None), ("radius", None), ("length", None)]
    axial_y = [("type", None), ("radius", None), ("length", None)]
    shapes = {
        "box": [("type", None), ("extents", None)],
        "sphere": [("type", None), ("radius", None)],
        "offset_sphere": [("type", None), ("transform", TRANSFORM_KEYS), ("radius", None)],
        "capsule_x": axial, "capsule_y": axial_y, "capsule_z": axial,
        "cylinder_x": axial, "cylinder_y": axial_y, "cylinder_z": axial,
        "hull": [("type", None), ("points", None)],
        "mesh": [("type", None), ("indices", None), ("vertices", None)],
    }
    tree = dict(key_tree(document))
    assert [key for key, _ in key_tree(document)] == ["coordinate_system", "bodies", "constraints", "$schema"]
    bodies = dict(tree["bodies"])
    assert [name for name, _ in tree["bodies"]] == sorted(bodies)
    for name, shape_keys in shapes.items():
        assert bodies[name] == body_keys(shape_keys), name
    assert dict(tree["constraints"])["joint"] == [
        ("body_a_name", None), ("body_b_name", None), ("transform", TRANSFORM_KEYS),
        ("linear_limits", LIMITS_KEYS), ("angular_limits", LIMITS_KEYS)]


def test_conditional_keys():
    bodies = module.convert_to_json(fixture("all_shapes"))["bodies"]
    assert bodies["capsule_x"]["shape"]["axis"] == "x"
    assert bodies["cylinder_z"]["shape"]["axis"] == "z"
    assert "axis" not in bodies["capsule_y"]["shape"] and "axis" not in bodies["cylinder_y"]["shape"]
    assert bodies["offset_sphere"]["shape"]["transform"]["translation"] != [0.0, 0.0, 0.0]
    assert "transform" not in bodies["sphere"]["shape"]
    assert bodies["sphere"]["transform"]["basis"] == IDENTITY_BASIS


def test_float32_is_widened_exactly():
    data = patched(fixture("all_shapes"), f32_bytes(0.125), f32_bytes(0.1))
    restitution = module.convert_to_json(data)["bodies"]["box"]["restitution"]
    assert restitution == 0.10000000149011612 and type(restitution) is float


def test_zero_and_minus_zero_keep_their_signs_where_both_repeat():
    signs = [(0.0, -0.0, 0.0), (-0.0, 0.0, -0.0), (-0.0, -0.0, 0.0)]
    document = {"bodies": {"b%d" % i: body({"type": "box", "extents": [1.0, 1.0, 1.0]},
                                           placement=transform(translation))
                           for i, translation in enumerate(signs)},
                "constraints": {}}
    back = module.convert_to_json(module.convert_from_json(document))
    translations = [back["bodies"]["b%d" % i]["transform"]["translation"] for i in range(len(signs))]
    assert [[struct.pack("<d", v) for v in t] for t in translations] == \
        [[struct.pack("<d", v) for v in t] for t in signs]


def test_unnamed_records_get_the_same_made_up_name_everywhere():
    document = module.convert_to_json(fixture("unnamed_body"))
    made_up = [name for name in document["bodies"] if UNNAMED.match(name)]
    assert len(made_up) == 1
    constraints = document["constraints"]
    assert constraints["joint"]["body_b_name"] == made_up[0]
    [unnamed_constraint] = [name for name in constraints if UNNAMED.match(name)]
    assert constraints[unnamed_constraint]["body_a_name"] == made_up[0]
    assert unnamed_constraint != made_up[0]


def test_non_ascii_names_are_utf8_as_keys_and_body_names():
    data = patched(fixture("unnamed_body"), b"named\x00", "n\u00e9md".encode("utf-8") + b"\x00")
    document = module.convert_to_json(data)
    assert "n\u00e9md" in document["bodies"]
    assert document["constraints"]["joint"]["body_a_name"] == "n\u00e9md"


def test_names_that_are_not_utf8_fail():
    data = patched(fixture("unnamed_body"), b"named\x00", b"n\xff\xfemd\x00")
    with pytest.raises(UnicodeDecodeError):
        module.convert_to_json(data)


def test_empty_name_is_the_empty_string():
    document = module.convert_to_json(fixture("empty_name"))
    assert "" in document["bodies"]


def test_every_object_of_the_document_has_one_owner():
    document = module.convert_to_json(fixture("all_shapes"))
    # Strs and ints may be shared by the interpreter's caches; every dict and list is held by its container
    # alone, and a float (one object for each repeated value) by the places it stands in and nothing else
    # (counted here with getrefcount's own argument).
    places = collections.Counter()
    for value in walk(document):
        children = list(value) if isinstance(value, dict) else range(len(value)) if isinstance(value, list) else []
        places.update(id(value[child]) for child in children if isinstance(value[child], (dict, list, float)))
    extra = [sys.getrefcount(document) - 2]
    for value in walk(document):
        children = list(value) if isinstance(value, dict) else range(len(value)) if isinstance(value, list) else []
        extra += [sys.getrefcount(value[child]) - 1 - places[id(value[child])] for child in children
                  if isinstance(value[child], (dict, list, float))]
    assert set(extra) == {0}
    assert all(places[id(value)] == 1 for value in walk(document)
               if isinstance(value, (dict, list)) and value is not document)
    assert any(count > 1 for count in places.values())


def test_released_document_leaves_no_object_behind():
    data = fixture("all_shapes")
    module.convert_to_json(data)
    gc.collect()
    tracked = len(gc.get_objects())
    tracemalloc.start()
    try:
        before = tracemalloc.get_traced_memory()[0]
        document = module.convert_to_json(data)
        made = tracemalloc.get_traced_memory()[0] - before
        del document
        gc.collect()
        left = tracemalloc.get_traced_memory()[0] - before
    finally:
        tracemalloc.stop()
    assert made > 15000
    assert left < 1024
    assert len(gc.get_objects()) <= tracked


def calls():
    """A mix of the ways a call ends."""
    one_box = fixture("one_box")
    return [
        (fixture("all_shapes"), None),
        (one_box + DEFAULT_FOOTER, None),
        (bytearray(one_box), TypeError),
        (one_box + BAD_FOOTER, ValueError),
        (b"x" * 100, ValueError),
        (fixture("static_plane"), ValueError),
        (fixture("double_precision_world"), None),
        (patched(fixture("unnamed_body"), b"named\x00", b"n\xff\xfemd\x00"), UnicodeDecodeError),
    ]


def test_repeated_calls_do_not_grow_memory():
    cases = calls()

    def run(rounds):
        for _ in range(rounds):
            for data, error in cases:
                if error is None:
                    module.convert_to_json(data)
                else:
                    with pytest.raises(error):
                        module.convert_to_json(data)

    run(5)
    gc.collect()
    tracemalloc.start()
    try:
        before = tracemalloc.get_traced_memory()[0]
        run(50)
        gc.collect()
        grown = tracemalloc.get_traced_memory()[0] - before
    finally:
        tracemalloc.stop()
    # Leaking one float per call would leave 400 * 24 bytes.
    assert grown < 4096

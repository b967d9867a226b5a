"""convert_to_json(convert_from_json(document)) gives the document back, by the documented rules."""
import json
import math
import os

import pytest
from hypothesis import HealthCheck, given, settings, strategies as st

import _morvex_bullet_api as module
from documents import (SCHEMA_URL, assert_documents_match, body, constraint, expected_round_trip, limits, rotation,
                       transform)

EXAMPLES_DIR = os.path.join(os.path.dirname(__file__), "..", "..", "examples")
EXAMPLES = sorted(name for name in os.listdir(EXAMPLES_DIR) if name.endswith(".json"))


def round_trip(document):
    return module.convert_to_json(module.convert_from_json(document))


@pytest.mark.parametrize("name", EXAMPLES)
def test_examples_round_trip(name):
    with open(os.path.join(EXAMPLES_DIR, name)) as source:
        document = json.load(source)
    assert_documents_match(round_trip(document), expected_round_trip(document))


@pytest.mark.parametrize("shape", [
    {"type": "box", "extents": [1.0, 2.0, 3.0]},
    {"type": "box", "extents": [1.0, 2.0, 0.0]},
    {"type": "sphere", "radius": 0.75},
    {"type": "cylinder", "radius": 0.5, "length": 2.0},
    {"type": "cylinder", "axis": "x", "radius": 1.0, "length": 4.0},
    {"type": "cylinder", "axis": "z", "radius": 0.25, "length": 0.5},
    {"type": "capsule", "radius": 0.5, "length": 2.0},
    {"type": "capsule", "axis": "x", "radius": 0.1, "length": 0.3},
    {"type": "capsule", "axis": "z", "radius": 0.5, "length": 2.0},
    {"type": "hull", "points": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]},
    {"type": "sphere", "radius": 1.0, "transform": transform((0.0, 1.0, 0.0))},
    {"type": "box", "extents": [1.0, 1.0, 1.0], "transform": transform((0.5, 0.0, 0.0), rotation((0, 0, 1), 45))},
    {"type": "sphere", "radius": 1.0, "transform": transform((0.00005, 0.0, 0.0))},
], ids=lambda shape: json.dumps(shape)[:60])
@pytest.mark.parametrize("body_type, mass", [("dynamic", 7.0), ("kinematic", 0.0), ("kinematic", 2.5)])
def test_every_convex_shape_and_moving_body_type(shape, body_type, mass):
    document = {"bodies": {"b": body(shape, body_type, mass, placement=transform((1.0, 2.0, 3.0)))},
                "constraints": {}}
    assert_documents_match(round_trip(document), expected_round_trip(document))


def test_static_mesh_with_offset_and_constraint():
    mesh = {"type": "mesh", "indices": [0, 1, 2, 2, 1, 3],
            "vertices": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 0.0, 1.0], [1.0, 0.0, 1.0]],
            "transform": transform((0.0, -1.0, 0.0))}
    document = {
        "coordinate_system": ["forward", "right", "up"],
        "bodies": {
            "floor": body(mesh, "static", 0.0, friction=1.5, restitution=-0.2),
            "crate": body({"type": "box", "extents": [1.0, 1.0, 1.0]}, "dynamic", 7.0,
                          placement=transform((0.0, 2.0, 0.0), rotation((0, 1, 0), 30))),
        },
        "constraints": {
            "hinge": constraint("crate", "floor", transform((0.5, 1.5, 0.0), rotation((1, 0, 0), 90)),
                                limits((0.1, 0.0, 0.0), (-0.1, 0.0, 0.0)),
                                limits((0.0, 0.0, 270.0), (0.0, -45.0, -360.0))),
        },
    }
    back = round_trip(document)
    assert back["bodies"]["floor"]["friction"] == 1.0
    assert back["bodies"]["floor"]["restitution"] == 0.0
    assert back["constraints"]["hinge"]["angular_limits"]["upper"][2] == pytest.approx(-90.0, abs=1e-4)
    assert back["bodies"]["crate"]["mass"] == 6.999999523162842
    assert_documents_match(back, expected_round_trip(document))


@pytest.mark.parametrize("basis", [
    [[2.0, 0.0, 0.0], [0.0, 2.0, 0.0], [0.0, 0.0, 2.0]],
    [[1.0, 0.0, 0.0], [0.5, 1.0, 0.0], [0.0, -0.25, 1.0]],
    [[0.0, 3.0, 0.0], [-0.5, 0.0, 0.0], [0.0, 0.0, 1.5]],
    rotation((0.6, 0.8, 0.0), 40),
], ids=["scaled", "sheared", "rotated and scaled", "rotated"])
def test_joint_frame_survives_the_basis_of_body_a(basis):
    document = {
        "bodies": {"a": body({"type": "sphere", "radius": 1.0}, placement=transform((1.0, 2.0, 3.0), basis)),
                   "b": body({"type": "sphere", "radius": 1.0}, placement=transform((0.0, -1.0, 0.0)))},
        "constraints": {"joint": constraint("a", "b", transform((0.5, 0.5, 0.5), rotation((0, 0, 1), 30)))},
    }
    back = round_trip(document)
    assert_documents_match(back, expected_round_trip(document))


finite = st.floats(min_value=-100.0, max_value=100.0, allow_nan=False).map(float)
positive = st.floats(min_value=0.01, max_value=10.0)
angle = st.floats(min_value=-179.0, max_value=179.0) | st.floats(min_value=181.0, max_value=359.0)
unit_axis = st.sampled_from([(1, 0, 0), (0, 1, 0), (0, 0, 1), (0.6, 0.8, 0.0), (0.0, 0.6, -0.8)])
placements = st.builds(lambda t, axis, degrees: transform(t, rotation(axis, degrees)),
                       st.tuples(finite, finite, finite), unit_axis, st.floats(min_value=-180.0, max_value=180.0))
vectors = st.lists(finite, min_size=3, max_size=3)
axes = st.sampled_from([None, "x", "y", "z"])


def with_axis(shape, axis):
    if axis is not None:
        shape["axis"] = axis
    return shape


convex_shapes = st.one_of(
    st.builds(lambda e: {"type": "box", "extents": e}, st.lists(positive, min_size=3, max_size=3)),
    st.builds(lambda r: {"type": "sphere", "radius": r}, positive),
    st.builds(lambda kind, axis, r, l: with_axis({"type": kind, "radius": r, "length": l}, axis),
              st.sampled_from(["cylinder", "capsule"]), axes, positive, positive),
    st.builds(lambda points: {"type": "hull", "points": points}, st.lists(vectors, min_size=1, max_size=12)),
)


def with_offset(shape, offset):
    if offset is not None:
        shape["transform"] = offset
    return shape


@st.composite
def scenes(draw):
    names = draw(st.lists(st.text(min_size=1, max_size=8).filter(lambda n: "\0" not in n),
                          min_size=1, max_size=6, unique=True))
    bodies = {}
    for name in names:
        body_type = draw(st.sampled_from(["static", "dynamic", "kinematic"]))
        mass = 0.0 if body_type == "static" else draw(positive)
        if body_type == "kinematic" and draw(st.booleans()):
            mass = 0.0
        shape = with_offset(draw(convex_shapes), draw(st.none() | placements))
        bodies[name] = body(shape, body_type, mass, draw(finite), draw(finite), draw(placements))
    constraints = {}
    for name in draw(st.lists(st.text(min_size=1, max_size=8).filter(lambda n: "\0" not in n),
                              max_size=4, unique=True)):
        constraints[name] = constraint(draw(st.sampled_from(names)), draw(st.sampled_from(names)),
                                       draw(placements),
                                       limits(draw(vectors), draw(vectors)),
                                       limits([draw(angle) for _ in range(3)], [draw(angle) for _ in range(3)]))
    directions = st.sampled_from(["up", "right", "forward", "backward"])
    document = {"bodies": bodies, "constraints": constraints}
    coordinate_system = draw(st.lists(directions, min_size=3, max_size=3))
    if coordinate_system != ["up", "up", "up"]:
        document["coordinate_system"] = coordinate_system
    return document


@settings(max_examples=150, derandomize=True, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(scenes())
def test_generated_scenes_round_trip(document):
    assert_documents_match(round_trip(document), expected_round_trip(document))


def test_output_of_convert_from_json_keeps_its_coordinate_system():
    document = {"coordinate_system": ["backward", "up", "right"], "bodies": {}, "constraints": {}}
    assert round_trip(document) == {"coordinate_system": ["backward", "up", "right"], "bodies": {},
                                    "constraints": {}, "$schema": SCHEMA_URL}

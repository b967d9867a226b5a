"""The document's JSON Schema against what convert_to_json writes and what convert_from_json refuses."""
import copy
import json
import sys

import jsonschema
import pytest
from hypothesis import HealthCheck, assume, given, settings, strategies as st

import _morvex_bullet_api as module
import morvex_bullet
from morvex_bullet import json_text
from morvex_bullet.document_files import document_from_text
from morvex_bullet.findings import finding_line
from morvex_bullet.number_types import number_converter
from morvex_bullet.schema import schema_errors
from documents import SCHEMA_URL, body, constraint, transform
from scene_files import EXAMPLES, fixture_names, fixture_path, SOURCE_DIR
from test_round_trip import scenes

AXIS_DIRECTIONS = "['up', 'right', 'forward', 'backward']"
SHAPE_TYPES = "['box', 'sphere', 'cylinder', 'capsule', 'hull', 'mesh']"


def schema_lines(document):
    """The schema's own verdict, which validate skips for a document the module takes."""
    return [finding_line(path, message) for path, message in schema_errors(document, morvex_bullet.SCHEMA)]


def scene():
    """A valid scene with one body of each kind the faults below reach into."""
    ground = {"type": "mesh", "indices": [0, 1, 2], "vertices": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0]]}
    return {
        "coordinate_system": ["right", "up", "backward"],
        "bodies": {
            "crate": body({"type": "box", "extents": [1.0, 1.0, 1.0]}),
            "ground": body(ground, body_type="static", mass=0.0),
            "roller": body({"type": "cylinder", "axis": "x", "radius": 0.5, "length": 2.0}),
        },
        "constraints": {"hinge": constraint("crate", "roller")},
    }


def test_the_schema_is_a_draft_2020_12_schema_with_the_documents_url():
    jsonschema.Draft202012Validator.check_schema(morvex_bullet.SCHEMA)
    assert morvex_bullet.SCHEMA["$schema"] == "https://json-schema.org/draft/2020-12/schema"
    assert morvex_bullet.SCHEMA["$id"] == SCHEMA_URL


def test_the_shipped_schema_is_the_one_in_the_source_tree():
    with open(SOURCE_DIR + "/schemas/physics-01.json") as source:
        assert morvex_bullet.SCHEMA == json.load(source)


def described_keys(schema, path="$"):
    """(path, has a description) for every key the schema describes, in properties and $defs;
    the conditions of if/then test keys described elsewhere."""
    if isinstance(schema, dict):
        for group in ("properties", "$defs"):
            for key, value in schema.get(group, {}).items():
                yield path + "/" + key, "description" in value
        for key, value in schema.items():
            if key != "if":
                yield from described_keys(value, path + "/" + key)
    elif isinstance(schema, list):
        for index, value in enumerate(schema):
            yield from described_keys(value, "%s/%d" % (path, index))


def test_every_key_has_a_description():
    keys = list(described_keys(morvex_bullet.SCHEMA))
    assert {"$/bodies", "$/$defs/shape/allOf/4/then/indices"} <= {path for path, _ in keys}
    assert [path for path, described in keys if not described] == []


def test_the_valid_scene_of_these_tests_is_valid():
    assert schema_lines(scene()) == []
    assert morvex_bullet.validate(scene()) == []
    module.convert_from_json(scene())


@pytest.mark.parametrize("path", EXAMPLES)
def test_examples_and_their_round_trips_validate(path):
    document = morvex_bullet.load(path)
    assert schema_lines(document) == []
    assert schema_lines(module.convert_to_json(module.convert_from_json(document))) == []


@pytest.mark.parametrize("name", fixture_names("document"))
def test_documents_of_bullet_files_validate(name):
    with open(fixture_path(name), "rb") as source:
        document = module.convert_to_json(source.read())
    assert schema_lines(document) == []


@settings(max_examples=40, derandomize=True, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(scenes())
def test_generated_scenes_their_round_trips_and_their_json_text_validate(document):
    assert schema_lines(document) == []
    assert schema_lines(module.convert_to_json(module.convert_from_json(document))) == []
    text = json_text.dumps(document)
    assert document_from_text(text) == document and json_text.dumps(document_from_text(text)) == text


def fault(edit):
    document = scene()
    edit(document)
    return document


def at(*keys):
    """An edit that sets the value at a path of keys and indices; a value of DELETE removes the key."""
    def setter(value):
        return lambda document: edited(document, keys, value)
    return setter


DELETE = object()
crate = ("bodies", "crate")
ground_shape = ("bodies", "ground", "shape")
hinge = ("constraints", "hinge")

# The fault, the module's exception and text, the schema's lines.
FAULTS = [
    (lambda document: document.clear(), ValueError,
     ": Required element 'bodies' not found",
     ["'bodies' is a required property", "'constraints' is a required property"]),
    (at("constraints")(DELETE), ValueError, ": Required element 'constraints' not found",
     ["'constraints' is a required property"]),
    (at("coordinate_system", 1)("left"), ValueError, "/coordinate_system/1: Unknown enum value 'left'",
     ["/coordinate_system/1: 'left' is not one of " + AXIS_DIRECTIONS]),
    (at("coordinate_system")(["up", "right"]), TypeError, "/coordinate_system: Expected list of exactly 3 floats",
     ["/coordinate_system: ['up', 'right'] is too short"]),
    (at("bodies")([]), TypeError, "/bodies: Object of type dict expected, but got list",
     ["/bodies: [] is not of type 'object'"]),
    (at(*crate, "mass")(DELETE), ValueError, "/bodies/crate: Required element 'mass' not found",
     ["/bodies/crate: 'mass' is a required property"]),
    (at(*crate, "mass")("2"), TypeError, "/bodies/crate/mass: Object of type float expected, but got str",
     ["/bodies/crate/mass: '2' is not of type 'number'"]),
    (at(*crate, "mass")(True), TypeError, "/bodies/crate/mass: Object of type float expected, but got bool",
     ["/bodies/crate/mass: True is not of type 'number'"]),
    (at(*crate, "friction")(None), TypeError, "/bodies/crate/friction: Object of type float expected, but got NoneType",
     ["/bodies/crate/friction: None is not of type 'number'"]),
    (at(*crate)([]), TypeError, "/bodies/crate: Object of type dict expected, but got list",
     ["/bodies/crate: [] is not of type 'object'"]),
    (at(*crate, "type")("ghost"), ValueError, "/bodies/crate/type: Unknown enum value 'ghost'",
     ["/bodies/crate/type: 'ghost' is not one of ['static', 'dynamic', 'kinematic']"]),
    (at(*crate, "transform", "basis", 2, 0)("x"), TypeError,
     "/bodies/crate/transform/basis/2/0: Object of type float expected, but got str",
     ["/bodies/crate/transform/basis/2/0: 'x' is not of type 'number'"]),
    (at(*crate, "transform", "basis", 1)([0.0, 1.0, 0.0, 0.0]), TypeError,
     "/bodies/crate/transform/basis/1: Expected list of exactly 3 floats",
     ["/bodies/crate/transform/basis/1: [0.0, 1.0, 0.0, 0.0] is too long"]),
    (at(*crate, "transform", "translation")(DELETE), ValueError,
     "/bodies/crate/transform: Required element 'translation' not found",
     ["/bodies/crate/transform: 'translation' is a required property"]),
    (at(*crate, "shape", "type")("cone"), ValueError, "/bodies/crate/shape/type: Unknown enum value 'cone'",
     ["/bodies/crate/shape/type: 'cone' is not one of " + SHAPE_TYPES]),
    (at(*crate, "shape", "transform")([]), TypeError,
     "/bodies/crate/shape/transform: Object of type dict expected, but got list",
     ["/bodies/crate/shape/transform: [] is not of type 'object'"]),
    (at(*crate, "shape", "transform")(None), TypeError,
     "/bodies/crate/shape/transform: Object of type dict expected, but got NoneType",
     ["/bodies/crate/shape/transform: None is not of type 'object'"]),
    (at(*crate, "shape", "extents")(DELETE), ValueError, "/bodies/crate/shape: Required element 'extents' not found",
     ["/bodies/crate/shape: 'extents' is a required property"]),
    (at("bodies", "roller", "shape", "axis")("w"), ValueError, "/bodies/roller/shape/axis: Unknown enum value 'w'",
     ["/bodies/roller/shape/axis: 'w' is not one of ['x', 'y', 'z']"]),
    (at("bodies", "roller", "shape", "length")(DELETE), ValueError,
     "/bodies/roller/shape: Required element 'length' not found",
     ["/bodies/roller/shape: 'length' is a required property"]),
    (at(*ground_shape, "vertices", 1)([0.0, 1.0]), TypeError,
     "/bodies/ground/shape/vertices/1: Expected list of exactly 3 floats",
     ["/bodies/ground/shape/vertices/1: [0.0, 1.0] is too short"]),
    (at(*ground_shape, "indices", 1)(1.5), TypeError,
     "/bodies/ground/shape/indices/1: Object of type int expected, but got float",
     ["/bodies/ground/shape/indices/1: 1.5 is not of type 'integer'"]),
    (at(*ground_shape, "indices", 0)(-1), ValueError, "/bodies/ground/shape/indices/0: Index out of range 0..4294967295",
     ["/bodies/ground/shape/indices/0: -1 is less than the minimum of 0"]),
    (at(*ground_shape, "indices", 2)(2 ** 32), ValueError,
     "/bodies/ground/shape/indices/2: Index out of range 0..4294967295",
     ["/bodies/ground/shape/indices/2: 4294967296 is greater than the maximum of 4294967295"]),
    (at(*ground_shape, "vertices")(DELETE), ValueError, "/bodies/ground/shape: Required element 'vertices' not found",
     ["/bodies/ground/shape: 'vertices' is a required property"]),
    (at(*hinge, "body_a_name")(3), TypeError, "/constraints/hinge/body_a_name: Object of type str expected, but got int",
     ["/constraints/hinge/body_a_name: 3 is not of type 'string'"]),
    (at(*hinge, "linear_limits", "upper")([0.0, 0.0]), TypeError,
     "/constraints/hinge/linear_limits/upper: Expected list of exactly 3 floats",
     ["/constraints/hinge/linear_limits/upper: [0.0, 0.0] is too short"]),
    (at(*hinge, "angular_limits")(DELETE), ValueError, "/constraints/hinge: Required element 'angular_limits' not found",
     ["/constraints/hinge: 'angular_limits' is a required property"]),
]


@pytest.mark.parametrize("edit, error_type, text, expected", FAULTS)
def test_the_schema_rejects_what_the_reader_rejects(edit, error_type, text, expected):
    """validate gives the schema's lines alone: the reader's complaint is about the same place."""
    document = fault(edit)
    with pytest.raises(error_type) as raised:
        module.convert_from_json(document)
    assert str(raised.value) == text
    assert schema_lines(document) == expected
    assert morvex_bullet.validate(document) == expected


def test_a_list_is_not_a_document():
    with pytest.raises(TypeError) as raised:
        module.convert_from_json([])
    assert str(raised.value) == ": Object of type dict expected, but got list"
    assert morvex_bullet.validate([]) == ["[] is not of type 'object'"]


def test_keys_the_reader_ignores_are_allowed():
    document = scene()
    document["$schema"] = 7
    document["author"] = "someone"
    document["bodies"]["crate"]["shape"]["radius"] = "not read for a box"
    document["bodies"]["crate"]["colour"] = [1, 2]
    module.convert_from_json(document)
    assert schema_lines(document) == []
    assert morvex_bullet.validate(document) == []


def test_optional_keys_may_be_absent():
    document = scene()
    del document["coordinate_system"]
    del document["bodies"]["roller"]["shape"]["axis"]
    document["bodies"]["crate"]["shape"]["transform"] = transform((1.0, 2.0, 3.0))
    module.convert_from_json(document)
    assert schema_lines(document) == []
    assert morvex_bullet.validate(document) == []


def test_whole_numbers_are_numbers_in_the_schema_and_floats_once_loaded(tmp_path):
    """JSON has one kind of number: the schema takes 2 for a mass, and load makes it 2.0,
    which the module needs."""
    document = scene()
    document["bodies"]["crate"]["mass"] = 2
    assert schema_lines(document) == []
    assert morvex_bullet.validate(document) == []
    assert type(document["bodies"]["crate"]["mass"]) is int
    path = tmp_path / "scene.json"
    path.write_text(json.dumps(document))
    loaded = morvex_bullet.load(str(path))
    assert type(loaded["bodies"]["crate"]["mass"]) is float
    module.convert_from_json(loaded)


def test_several_faults_come_sorted_by_path():
    document = scene()
    document["constraints"]["hinge"]["body_b_name"] = None
    document["bodies"]["roller"]["mass"] = "heavy"
    document["bodies"]["crate"]["shape"]["extents"][2] = "tall"
    assert morvex_bullet.validate(copy.deepcopy(document)) == [
        "/bodies/crate/shape/extents/2: 'tall' is not of type 'number'",
        "/bodies/roller/mass: 'heavy' is not of type 'number'",
        "/constraints/hinge/body_b_name: None is not of type 'string'",
    ]


def test_validating_without_jsonschema_says_what_to_install(monkeypatch):
    """A document the module takes needs no schema's report; one it refuses does."""
    monkeypatch.setitem(sys.modules, "jsonschema", None)
    assert morvex_bullet.validate(scene()) == []
    with pytest.raises(ImportError) as raised:
        morvex_bullet.validate(fault(at(*crate, "mass")("2")))
    assert str(raised.value) == "validating a document needs the jsonschema package (Debian: python3-jsonschema)"


def paths_in(value, path=()):
    """Every path of keys and indices below a document."""
    items = value.items() if isinstance(value, dict) else enumerate(value) if isinstance(value, list) else ()
    for key, item in items:
        yield path + (key,)
        yield from paths_in(item, path + (key,))


def edited(document, path, replacement):
    target = document
    for key in path[:-1]:
        target = target[key]
    if replacement is DELETE:
        del target[path[-1]]
    else:
        target[path[-1]] = replacement


REPLACEMENTS = [None, False, "box", "up", "x", "cone", 1.5, 2, -1, 2 ** 32, [], [0.0, 1.0], [1.0, 2.0, 3.0],
                [1, 2, 3, 4], [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]], {}, transform(),
                {"type": "sphere"}, {"type": "sphere", "radius": 1}]


def reader_error(document):
    """The reader's complaint (a path, then the message), or None. Checks made after reading
    (a missing body, a mesh on a moving body) give texts without a path and count as read."""
    try:
        module.convert_from_json(document)
    except (TypeError, ValueError) as error:
        text = str(error)
        return text if text.startswith(("/", ": ")) else None
    return None


def reads_differently(path, replacement):
    """Mesh indices given as True or False are read as 1 and 0 by the reader; the schema, for
    JSON, wants integers there."""
    return isinstance(replacement, bool) and "indices" in path


def single_edits():
    """Every edit of the valid scene that deletes one key or puts one of the replacements anywhere
    (in a list, at its first item only)."""
    for path in paths_in(scene()):
        if any(key != 0 for key in path if isinstance(key, int)):
            continue
        for replacement in ([DELETE] if isinstance(path[-1], str) else []) + REPLACEMENTS:
            if reads_differently(path, replacement):
                continue
            document = scene()
            edited(document, path, replacement if replacement is DELETE else copy.deepcopy(replacement))
            yield path, replacement, document


def disagreement(document):
    """The reader's and the schema's verdicts when they differ, with JSON numbers typed as load
    types them."""
    typed = number_converter(morvex_bullet.SCHEMA)(document)
    read, lines = reader_error(typed), schema_lines(typed)
    return None if (read is None) == (lines == []) else (read, lines)


def test_the_schema_accepts_exactly_what_the_reader_reads_after_any_single_edit():
    disagreements = [(path, replacement, found) for path, replacement, document in single_edits()
                     for found in [disagreement(document)] if found]
    assert disagreements == []


@settings(max_examples=100, deadline=None)
@given(st.data())
def test_the_schema_accepts_exactly_what_the_reader_reads_after_several_edits(data):
    document = scene()
    for _ in range(data.draw(st.integers(2, 4))):
        paths = list(paths_in(document))
        if not paths:
            break
        replacement = copy.deepcopy(data.draw(st.sampled_from(REPLACEMENTS))) if data.draw(st.booleans()) else DELETE
        path = data.draw(st.sampled_from(paths))
        assume(not reads_differently(path, replacement))
        edited(document, path, replacement)
    assert disagreement(document) is None


def test_booleans_as_mesh_indices_are_read_but_not_valid():
    document = scene()
    document["bodies"]["ground"]["shape"]["indices"][0] = False
    module.convert_from_json(document)
    assert morvex_bullet.validate(document) == ["/bodies/ground/shape/indices/0: False is not of type 'integer'"]

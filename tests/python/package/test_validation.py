"""validate and check: the faults of a document, each once, in the converter's path style, and
the warnings of what the converter takes but is likely a mistake; files checked in batches."""
import concurrent.futures
import json
import sys

import pytest

import _morvex_bullet_api as module
import morvex_bullet
from morvex_bullet.number_types import number_converter
from morvex_bullet.validation import FileReport, document_errors, validate_file, validate_files
from documents import transform
from scene_files import EXAMPLES, fixture_path
from test_batch import FailingFor, kill_worker
from test_schema import DELETE, at, crate, fault, ground_shape, hinge, reader_error, scene, schema_lines, single_edits

ground = ("bodies", "ground")

# Faults the schema cannot describe: the converter's message, after the path of the entry it names.
BUILD_FAULTS = [
    (at(*ground_shape, "indices")([0, 1]),
     "/bodies/ground: Rigid body ground has mesh collision shape without triangles"),
    (at(*ground_shape, "indices")([]), "/bodies/ground: Rigid body ground has mesh collision shape without triangles"),
    (at(*ground_shape, "vertices")([]), "/bodies/ground: Rigid body ground has mesh index 0, but only 0 vertices"),
    (at(*ground_shape, "indices", 2)(5), "/bodies/ground: Rigid body ground has mesh index 5, but only 3 vertices"),
    (at(*ground, "type")("kinematic"), "/bodies/ground: Rigid body ground has mesh collision shape, but is not static"),
    (at(*crate, "mass")(0.0), "/bodies/crate: Rigid body crate is dynamic, but has zero mass"),
    (at(*crate, "mass")(-1.0), "/bodies/crate: Rigid body crate is dynamic, but has negative mass -1.000000"),
    (at(*ground, "mass")(1.0), "/bodies/ground: Rigid body ground is static, but has non-zero mass 1.000000, mass"),
    (lambda document: document["bodies"].update({"": document["bodies"].pop("crate")}),
     "/bodies/: Rigid body with an empty name is not supported"),
    (lambda document: document["constraints"].update({"": document["constraints"].pop("hinge")}),
     "/constraints/: Constraint with an empty name is not supported"),
    (at(*hinge, "body_b_name")("nobody"), "/constraints/hinge: Constraint hinge: unknown body 'nobody'"),
    (at(*crate, "transform", "basis")([[0.0] * 3] * 3),
     "/constraints/hinge: Constraint hinge: body 'crate' has a singular basis"),
    # A name that begins another's: the longer one the message names is meant.
    (lambda document: document["bodies"].update({"crate 2": dict(document["bodies"]["crate"], mass=0.0)}),
     "/bodies/crate 2: Rigid body crate 2 is dynamic, but has zero mass"),
]


@pytest.mark.parametrize("edit, expected", BUILD_FAULTS)
def test_what_only_the_converter_checks_comes_with_the_path_of_its_entry(edit, expected):
    document = fault(edit)
    assert schema_lines(document) == []
    with pytest.raises(ValueError) as raised:
        module.convert_from_json(document)
    assert expected.endswith(": " + str(raised.value))
    assert morvex_bullet.validate(document) == [expected]
    assert morvex_bullet.check(document).errors == [expected]


def test_the_schemas_errors_then_the_converters_for_another_fault():
    """Booleans among mesh indices are read as 0 and 1: the schema refuses them, and the
    converter then finds the mesh on a moving body."""
    document = fault(at(*ground_shape, "indices", 0)(False))
    document["bodies"]["ground"]["type"] = "dynamic"
    document["bodies"]["ground"]["mass"] = 1.0
    assert morvex_bullet.validate(document) == [
        "/bodies/ground/shape/indices/0: False is not of type 'integer'",
        "/bodies/ground: Rigid body ground has mesh collision shape, but is not static"]


def test_a_fault_the_schema_cannot_see_that_the_reader_names_with_its_path():
    document = fault(at(*hinge, "body_a_name")("cr\udc80ate"))
    assert schema_lines(document) == []
    assert morvex_bullet.validate(document) == ["/constraints/hinge/body_a_name: String is not valid UTF-8"]


def test_each_fault_once_after_any_single_edit():
    """Where the reader refuses an edit, the schema names the same place, and validate gives the
    schema's lines alone; a schema report of every document changes no verdict."""
    typed_numbers = number_converter(morvex_bullet.SCHEMA)
    reports = {}
    for path, replacement, document in single_edits():
        typed = typed_numbers(document)
        lines = document_errors(typed)
        if reader_error(typed) is not None:
            assert lines == schema_lines(typed), (path, replacement)
        assert document_errors(typed, schema_report=True) == lines, (path, replacement)
        reports[bool(lines)] = reports.get(bool(lines), 0) + 1
    assert set(reports) == {False, True}


def with_keys(**keys):
    """An edit that adds keys to the objects at paths: {name: (path, value)}."""
    def edit(document):
        for key, (path, value) in keys.items():
            target = document
            for part in path:
                target = target[part]
            target[key] = value
    return edit


# Edits the converter takes and the lines they are warned with, in document order.
WARNINGS = [
    (with_keys(axsi=(("bodies", "roller", "shape"), "z")),
     ["/bodies/roller/shape/axsi: unknown key (did you mean 'axis'?)"]),
    (with_keys(coordinate_sytem=((), ["right", "up", "backward"])),
     ["/coordinate_sytem: unknown key (did you mean 'coordinate_system'?)"]),
    # The keys of a shape are those of its type: a box has no radius.
    (with_keys(radius=(crate + ("shape",), 1.0), colour=(crate, [1, 2])),
     ["/bodies/crate/colour: unknown key", "/bodies/crate/shape/radius: unknown key"]),
    (with_keys(translaton=(crate + ("transform",), [0.0, 0.0, 0.0]),
               uper=(hinge + ("angular_limits",), [0.0, 0.0, 0.0]),
               body_a_nmae=(hinge, "crate")),
     ["/bodies/crate/transform/translaton: unknown key (did you mean 'translation'?)",
      "/constraints/hinge/body_a_nmae: unknown key (did you mean 'body_a_name'?)",
      "/constraints/hinge/angular_limits/uper: unknown key (did you mean 'upper'?)"]),
    (at(*crate, "friction")(1.5),
     ["/bodies/crate/friction: 1.5 is outside 0..1 (a round trip through .bullet clamps it)"]),
    (at(*crate, "restitution")(-0.25),
     ["/bodies/crate/restitution: -0.25 is outside 0..1 (a round trip through .bullet clamps it)"]),
    (at(*crate, "shape", "extents", 2)(-1.0), ["/bodies/crate/shape/extents/2: negative size -1.0"]),
    (at("bodies", "roller", "shape")({"type": "capsule", "radius": -0.5, "length": -2.0}),
     ["/bodies/roller/shape/radius: negative size -0.5", "/bodies/roller/shape/length: negative size -2.0"]),
]


@pytest.mark.parametrize("edit, expected", WARNINGS)
def test_warnings_of_what_the_converter_takes(edit, expected):
    document = fault(edit)
    module.convert_from_json(document)
    assert morvex_bullet.check(document) == morvex_bullet.Findings([], expected)
    assert morvex_bullet.validate(document) == []


def test_no_warnings_for_a_valid_scene_its_extra_schema_key_or_its_limits():
    document = scene()
    document["$schema"] = "http://morvex.example/schemas/physics-01.json"
    document["bodies"]["crate"].update(friction=1.0, restitution=0.0)
    document["bodies"]["crate"]["shape"]["transform"] = transform()
    assert morvex_bullet.check(document) == morvex_bullet.Findings([], [])


def test_warnings_come_with_the_errors_of_a_refused_document():
    """A misspelt required key: the schema misses it, the warning names it."""
    document = fault(at("bodies", "roller", "shape", "radius")(DELETE))
    document["bodies"]["roller"]["shape"]["radisu"] = 0.5
    assert morvex_bullet.check(document) == morvex_bullet.Findings(
        ["/bodies/roller/shape: 'radius' is a required property"],
        ["/bodies/roller/shape/radisu: unknown key (did you mean 'radius'?)"])


@pytest.mark.parametrize("document", [[], {"bodies": 3}, {"bodies": {"a": []}}, {"bodies": {"a": {"shape": 7}}},
                                      {"bodies": {"a": {"shape": {"type": ["box"], "extents": "long"}}}}])
def test_warnings_of_documents_of_the_wrong_shape_are_none(document):
    assert morvex_bullet.check(document).warnings == []


def test_a_file_whose_check_the_executor_does_not_carry_out_fails_alone():
    paths = EXAMPLES[:3]
    with concurrent.futures.ThreadPoolExecutor(1) as pool:
        reports = list(validate_files(paths, FailingFor(pool, paths[1], (kill_worker,))))
    bodies = [len(morvex_bullet.load(path)["bodies"]) for path in paths]
    assert reports == [FileReport(paths[0], [], [], bodies[0]),
                       FileReport(paths[1], ["validation did not finish: worker lost"], [], 0),
                       FileReport(paths[2], [], [], bodies[2])]


def test_a_batch_without_jsonschema_stops_at_the_first_file_that_needs_it(tmp_path, monkeypatch):
    refused = tmp_path / "refused.json"
    refused.write_text(json.dumps({"bodies": []}))
    monkeypatch.setitem(sys.modules, "jsonschema", None)
    assert validate_file(EXAMPLES[0]).errors == []
    with concurrent.futures.ThreadPoolExecutor(1) as pool:
        reports = validate_files([EXAMPLES[0], str(refused), EXAMPLES[1]], pool)
        assert next(reports).source == EXAMPLES[0]
        with pytest.raises(ImportError):
            next(reports)


def test_bullet_data_is_checked_as_physics_02_unless_physics_01_is_asked_for():
    hinge = fixture_path("hinge")
    assert validate_file(hinge) == FileReport(hinge, [], [], 2)
    assert validate_file(hinge, schema="physics-01") == FileReport(
        hinge, ["Constraint hinge (#0) is not 6dof, but we only support those: it is btHingeConstraint"], [], 0)

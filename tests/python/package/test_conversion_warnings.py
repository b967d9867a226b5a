"""What to_bullet, load and to-bullet warn of: keys no schema knows, with the nearest known one,
and values Bullet takes otherwise than likely meant; the same lines from a document, from its
JSON text through the core and from validate; --strict makes them errors."""
import json
import os
import subprocess
import sys
import warnings

import pytest

import morvex_bullet
from morvex_bullet.known_keys import key_tree
from morvex_bullet.schema import read_schema
from scene_files import EXAMPLES, SOURCE_DIR, run
from test_schema import at, crate, fault, hinge
from test_validation import with_keys

STACK = [path for path in EXAMPLES if path.endswith("stack.json")][0]

# Edits of a valid scene the converter takes, and the lines to_bullet warns of.
CASES = [
    pytest.param(with_keys(coordinate_sytem=((), ["right", "backward", "up"])),
                 ["/coordinate_sytem: unknown key (did you mean 'coordinate_system'?)"], id="misspelt-key"),
    pytest.param(with_keys(radius=(crate + ("shape",), 1.0), colour=(crate, [1, 2]),
                           uper=(hinge + ("angular_limits",), [0.0, 0.0, 0.0])),
                 ["/bodies/crate/colour: unknown key", "/bodies/crate/shape/radius: unknown key",
                  "/constraints/hinge/angular_limits/uper: unknown key (did you mean 'upper'?)"], id="unknown-keys"),
    pytest.param(at(*crate, "transform", "basis")([[2.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]),
                 ["/bodies/crate/transform/basis: not orthonormal (off by 3): Bullet takes it as a rotation"],
                 id="stretched-basis"),
    pytest.param(at(*hinge, "transform", "basis")([[1.0, 0.0, 0.0], [0.5, 1.0, 0.0], [0.0, 0.0, 1.0]]),
                 ["/constraints/hinge/transform/basis: not orthonormal (off by 0.5): Bullet takes it as a rotation"],
                 id="skewed-joint-frame"),
    pytest.param(at("coordinate_system")(["right", "up", "up"]),
                 ["/coordinate_system: right, up, up are not three different axes (one right, one up, one forward "
                  "or backward)"], id="two-ups"),
    pytest.param(at("coordinate_system")(["right", "forward", "backward"]),
                 ["/coordinate_system: right, forward, backward are not three different axes (one right, one up, "
                  "one forward or backward)"], id="forward-and-backward"),
    pytest.param(at(*crate, "shape", "extents")([20.0, 20.0, 0.0]),
                 ["/bodies/crate/shape/extents/2: 0 makes Bullet's 2D box (btBox2dShape), which Bullet's importer "
                  "drops (\"error: no shape found\")"], id="flat-box"),
    # The float nearest 0.0001 is below it: Bullet's 2D box too.
    pytest.param(at(*crate, "shape", "extents")([1.0, 1.0, 0.0001]),
                 ["/bodies/crate/shape/extents/2: 0.0001 makes Bullet's 2D box (btBox2dShape), which Bullet's "
                  "importer drops (\"error: no shape found\")"], id="box-of-the-float-nearest-0.0001"),
    pytest.param(lambda document: document["bodies"]["crate"].update(type="kinematic", mass=2.0),
                 ["/bodies/crate/mass: a kinematic body with mass 2: Bullet's importer restores no flags and "
                  "rebuilds it as a dynamic body"], id="kinematic-with-mass"),
]


def warned(convert, value):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        convert(value)
    assert all(issubclass(warning.category, morvex_bullet.DocumentWarning) for warning in caught)
    return [str(warning.message) for warning in caught]


@pytest.mark.parametrize("edit, expected", CASES)
def test_a_document_and_its_text_warn_alike_and_validate_says_the_same(edit, expected):
    document = fault(edit)
    assert warned(morvex_bullet.to_bullet, document) == expected
    assert warned(morvex_bullet.to_bullet, json.dumps(document)) == expected
    assert warned(morvex_bullet.to_bullet, json.dumps(document).encode()) == expected
    assert morvex_bullet.check(document) == morvex_bullet.Findings([], expected)


def test_a_valid_scene_converts_without_a_warning():
    assert warned(morvex_bullet.to_bullet, fault(lambda document: None)) == []
    with open(STACK) as source:
        assert warned(morvex_bullet.to_bullet, source.read()) == []


def test_a_text_only_json_loads_reads_warns_as_its_document():
    """NaN is beyond the core's parser: the text goes the way of the document."""
    document = fault(with_keys(colour=(crate, float("nan"))))
    assert warned(morvex_bullet.to_bullet, json.dumps(document)) == ["/bodies/crate/colour: unknown key"]


def test_load_warns_of_unknown_keys(tmp_path):
    path = tmp_path / "scene.json"
    path.write_text(json.dumps(fault(with_keys(coordinate_sytem=((), ["right", "up", "backward"])))))
    assert warned(morvex_bullet.load, str(path)) == ["/coordinate_sytem: unknown key (did you mean 'coordinate_system'?)"]


def test_many_warnings_are_cut_to_the_first_twenty():
    document = fault(lambda document: document["bodies"]["crate"].update({"key%02d" % i: 0 for i in range(25)}))
    lines = warned(morvex_bullet.to_bullet, document)
    assert lines == ["/bodies/crate/key%02d: unknown key" % i for i in range(20)] + ["... and 5 more warnings"]


def test_to_bullet_warns_on_standard_error_and_strict_fails_the_file(tmp_path):
    source = tmp_path / "scene.json"
    with open(STACK) as stack:
        document = json.load(stack)
    document["coordinate_sytem"] = document.pop("coordinate_system")
    source.write_text(json.dumps(document))
    line = "%s: warning: /coordinate_sytem: unknown key (did you mean 'coordinate_system'?)\n" % source
    result = run("to-bullet", str(source))
    assert (result.returncode, result.stderr.decode()) == (0, line)
    assert (tmp_path / "scene.bullet").exists()
    os.unlink(str(tmp_path / "scene.bullet"))
    result = run("to-bullet", "--strict", str(source))
    assert (result.returncode, result.stderr.decode()) == (1, line + "%s: 1 warning (--strict)\n" % source)
    assert not (tmp_path / "scene.bullet").exists()
    result = run("to-bullet", "--strict", "-d", str(tmp_path / "out"), str(source), STACK)
    assert result.returncode == 1
    assert result.stderr.decode().splitlines()[-1] == "2 files, %d bodies, 1 failed" % len(document["bodies"])
    assert os.listdir(str(tmp_path / "out")) == ["stack.bullet"]


SECOND_SCHEMA = {
    "type": "object",
    "properties": {"world": {"type": "object", "properties": {"gravity": {"type": "array"}}},
                   "bodies": {"type": "object", "additionalProperties": {"$ref": "#/$defs/body"}}},
    "$defs": {"body": {"type": "object", "properties": {"damping": {"type": "number"},
                                                         "shape": {"$ref": "#/$defs/shape"}}},
              "shape": {"type": "object", "properties": {"type": {"enum": ["cone"]}},
                        "allOf": [{"if": {"required": ["type"], "properties": {"type": {"const": "cone"}}},
                                   "then": {"properties": {"half_angle": {"type": "number"}}}}]}},
}


def test_the_keys_of_another_schema_become_known_keys():
    tree = key_tree([read_schema(), SECOND_SCHEMA])
    assert list(tree.keys) == ["$schema", "coordinate_system", "bodies", "constraints", "world"]
    assert list(tree.keys["world"].keys) == ["gravity"]
    body = tree.keys["bodies"].child
    assert "damping" in body.keys and "mass" in body.keys
    shape = body.keys["shape"]
    assert "half_angle" in shape.known("cone") and "extents" not in shape.known("cone")
    assert "half_angle" not in shape.known("box") and "extents" in shape.known("box")


def test_the_cores_table_is_made_of_every_schema_in_the_directory(tmp_path):
    schemas = tmp_path / "schemas"
    schemas.mkdir()
    with open(os.path.join(SOURCE_DIR, "schemas", "physics-01.json")) as source:
        (schemas / "physics-01.json").write_text(source.read())
    (schemas / "physics-02.json").write_text(json.dumps(SECOND_SCHEMA))
    header, depfile = tmp_path / "known_keys.h", tmp_path / "known_keys.h.d"
    subprocess.run([sys.executable, os.path.join(SOURCE_DIR, "src", "json_text", "known_keys_table.py"), str(schemas),
                    os.path.join(SOURCE_DIR, "src", "morvex_bullet"), str(header), str(depfile)], check=True)
    text = header.read_text()
    assert "from physics-01.json, physics-02.json" in text
    for key in ('{"world", ', '{"gravity", -1}', '{"damping", -1}', '{"half_angle", -1}', '{"cone", '):
        assert key in text
    assert depfile.read_text().split(": ")[1].split()[:3] == [str(schemas), str(schemas / "physics-01.json"),
                                                             str(schemas / "physics-02.json")]


def test_of_two_entries_of_one_name_the_last_is_warned_of_as_json_loads_keeps_it():
    """The core walks the text; json.loads keeps the last entry of a name, as the reader does."""
    body = json.dumps(fault(lambda document: None)["bodies"]["crate"])
    misspelt = json.loads(body)
    misspelt["shape"]["extens"] = misspelt["shape"].pop("extents")
    text = '{"bodies": {"crate": %s, "crate": %s}, "constraints": {}}' % (json.dumps(misspelt), body)
    assert warned(morvex_bullet.to_bullet, text) == []
    coloured = dict(json.loads(body), colour="red")
    text = '{"bodies": {"crate": %s, "crate": %s}, "constraints": {}}' % (body, json.dumps(coloured))
    assert warned(morvex_bullet.to_bullet, text) == ["/bodies/crate/colour: unknown key"]


CORPUS_DIR = os.path.join(SOURCE_DIR, "tests", "corpus")


@pytest.mark.parametrize("name", sorted(name for name in os.listdir(CORPUS_DIR) if name.endswith(".json")))
def test_kept_json_inputs_warn_as_their_documents(name):
    """Each once tripped a sanitizer in the core's walk (make fuzz-replay FUZZ_TARGET=read_json_text
    replays them under the sanitizers); here the core's lines must be the document's."""
    with open(os.path.join(CORPUS_DIR, name), "rb") as source:
        text = source.read()
    assert warned(morvex_bullet.to_bullet, text) == warned(morvex_bullet.to_bullet, json.loads(text))

"""What a new user meets first: a dict written by hand with ints where floats go, the package's
own names in dir() and help(), counts in words."""
import pydoc

import pytest

import _morvex_bullet_api as module
from morvex_bullet import _core
import morvex_bullet
from scene_files import fixture_path, run
from test_command_line import STACK


def hand_written():
    """A one-body scene as a Python user first writes it: 0 and 1, not 0.0 and 1.0."""
    return {"bodies": {"b0": {"type": "dynamic", "mass": 2, "friction": 0, "restitution": 0,
                              "transform": {"translation": [0, 5, 0], "basis": [[1, 0, 0], [0, 1, 0], [0, 0, 1]]},
                              "shape": {"type": "sphere", "radius": 1}}},
            "constraints": {}}


def with_floats(value):
    if isinstance(value, dict):
        return {key: with_floats(item) for key, item in value.items()}
    if isinstance(value, list):
        return [with_floats(item) for item in value]
    return float(value) if isinstance(value, int) else value


def test_ints_where_floats_go_convert_as_the_floats_do_and_the_module_keeps_its_rule(tmp_path):
    document = hand_written()
    with pytest.raises(TypeError) as raised:
        module.convert_from_json(document)
    assert str(raised.value) == "/bodies/b0/mass: Object of type float expected, but got int"
    assert morvex_bullet.to_bullet(document) == module.convert_from_json(with_floats(document))
    assert morvex_bullet.to_gltf(document) == _core.convert_to_gltf(with_floats(document))
    assert morvex_bullet.validate(document) == []
    morvex_bullet.save(document, str(tmp_path / "scene.bullet"))
    assert (tmp_path / "scene.bullet").read_bytes() == module.convert_from_json(with_floats(document))
    assert document == hand_written()


def test_a_wrong_type_is_still_refused_with_the_modules_message():
    document = hand_written()
    document["bodies"]["b0"]["mass"] = "heavy"
    with pytest.raises(TypeError) as raised:
        morvex_bullet.to_bullet(document)
    assert str(raised.value) == "/bodies/b0/mass: Object of type float expected, but got str"


def test_the_package_shows_only_its_own_names():
    shown = set(dir(morvex_bullet))
    assert not shown & {"Any", "Dict", "List", "Optional", "Union"}
    text = pydoc.render_doc(morvex_bullet, renderer=pydoc.plaintext)
    assert "\n    Any = typing.Any" not in text and "Dict = typing.Dict" not in text


def test_counts_of_one_are_in_the_singular(tmp_path):
    result = run("to-bullet", "-d", str(tmp_path), STACK, str(tmp_path / "missing.json"))
    assert result.stderr.decode().splitlines()[-1].startswith("2 files, ")
    single = tmp_path / "one.json"
    single.write_text('{"bodies": {"b": %s}, "constraints": {}}' % (
        '{"type": "static", "mass": 0, "friction": 0, "restitution": 0, "transform": {"translation": [0, 0, 0], '
        '"basis": [[1, 0, 0], [0, 1, 0], [0, 0, 1]]}, "shape": {"type": "sphere", "radius": 1}}'))
    result = run("to-bullet", "-d", str(tmp_path / "out"), str(single), str(tmp_path / "missing.json"))
    assert result.stderr.decode().splitlines()[-1] == "2 files, 1 body, 1 failed"
    result = run("validate", str(single), str(single))
    assert result.stderr.decode() == "2 files, 2 bodies, 0 failed, 0 with warnings\n"


FILES = {"a.json": None, "scene.yaml": b"bodies:\n  b0: {}\n", "garbage.bullet": b"GIF89a\x00\x01", "empty.bullet": b""}


@pytest.mark.parametrize("arguments, message", [
    (["to-json", "a.json"], "a.json: expected Bullet data, got JSON text"),
    (["to-json", "empty.bullet"], "empty.bullet: expected Bullet data, got an empty file"),
    (["to-json", "garbage.bullet"], "garbage.bullet: expected Bullet data, got data of another kind"),
    (["to-bullet", "scene.yaml"], "scene.yaml: not JSON text (line 1, column 1): Expecting value"),
    (["to-gltf", "garbage.bullet"], "garbage.bullet: not JSON text (line 1, column 1): Expecting value"),
    (["info", "garbage.bullet"], "garbage.bullet: not JSON text (line 1, column 1): Expecting value"),
    (["validate", "scene.yaml"], "scene.yaml: not JSON text (line 1, column 1): Expecting value"),
    (["preview", "garbage.bullet", "-o", "x.png"], "garbage.bullet: not JSON text (line 1, column 1): Expecting value"),
])
def test_input_of_the_wrong_kind_is_named_by_its_content(tmp_path, arguments, message):
    for name, contents in FILES.items():
        with open(STACK, "rb") as stack:
            (tmp_path / name).write_bytes(stack.read() if contents is None else contents)
    result = run(*arguments, "-o", "-", cwd=str(tmp_path)) if arguments[0].startswith("to-") else \
        run(*arguments, cwd=str(tmp_path))
    assert (result.returncode, result.stderr.decode()) == (1, message + "\n")


def cut_bullet_file(tmp_path):
    with open(fixture_path("one_box"), "rb") as source:
        data = source.read()
    path = tmp_path / "cut.bullet"
    path.write_bytes(data[:3000])
    return path, "chunk 4 at byte 792 claims 13,784 bytes; the file has 3,000"


def test_the_checks_reason_is_a_note_of_the_error_whose_message_stays(tmp_path):
    path, reason = cut_bullet_file(tmp_path)
    data = path.read_bytes()
    with pytest.raises(ValueError) as raised:
        module.convert_to_json(data)
    assert (str(raised.value), raised.value.reason) == ("Can't parse input as bullet data", reason)
    for call in (lambda: morvex_bullet.to_json(data), lambda: morvex_bullet.to_json_text(data),
                 lambda: morvex_bullet.to_gltf(data), lambda: morvex_bullet.load(str(path)),
                 lambda: morvex_bullet.save(data, str(tmp_path / "out.json"))):
        with pytest.raises(ValueError) as raised:
            call()
        assert (str(raised.value), raised.value.__notes__) == ("Can't parse input as bullet data", [reason])


@pytest.mark.parametrize("command", [["to-json"], ["to-gltf"], ["info"], ["validate"], ["preview"]])
def test_the_command_line_prints_the_checks_reason_as_a_second_line(tmp_path, command):
    path, reason = cut_bullet_file(tmp_path)
    result = run(*command, str(path))
    assert (result.returncode, result.stderr.decode()) == (
        1, "%s: Can't parse input as bullet data\n%s: note: %s\n" % (path, path, reason))

"""What the package says of content of Bullet data that the document leaves out: one LeftOutWarning per call,
the report in each batch Outcome, a warning line per file on the command line, and skip_unsupported."""
import os
import shutil
import warnings

import pytest

import morvex_bullet
from scene_files import SOURCE_DIR, fixture_path, run

SOFT = os.path.join(SOURCE_DIR, "tests", "fixtures", "bullet-versions", "corpus", "3.25", "float-64", "soft.bullet")
HINGE_ERROR = "Constraint hinge (#0) is not 6dof, but we only support those: it is btHingeConstraint"
HINGE_LEFT_OUT = "left out: constraints of other kinds 1 (hinge)"
TWINS_LEFT_OUT = "left out: bodies of a name used before 1 (twin); constraints of a name used before 1 (link)"


def read(path):
    with open(path, "rb") as source:
        return source.read()


def warned(call):
    """The call's result and the texts of the warnings it issued."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = call()
    assert all(issubclass(warning.category, morvex_bullet.LeftOutWarning) for warning in caught)
    return result, [str(warning.message) for warning in caught]


@pytest.mark.parametrize("convert", [
    lambda data, **options: morvex_bullet.to_json(data, schema="physics-01", **options),
    lambda data, **options: morvex_bullet.to_json_text(data, schema="physics-01", **options),
], ids=["to_json", "to_json_text"])
def test_conversions_warn_once_of_what_they_leave_out(convert):
    assert warned(lambda: convert(read(SOFT)))[1] == ["left out: soft bodies 1"]
    assert warned(lambda: convert(read(fixture_path("duplicate_names"))))[1] == [TWINS_LEFT_OUT]
    assert warned(lambda: convert(read(fixture_path("all_shapes"))))[1] == []
    with pytest.raises(ValueError) as raised:
        convert(read(fixture_path("hinge")))
    assert str(raised.value) == HINGE_ERROR
    result, said = warned(lambda: convert(read(fixture_path("hinge")), skip_unsupported=True))
    assert said == [HINGE_LEFT_OUT]
    assert result == warned(lambda: convert(read(fixture_path("hinge")), skip_unsupported=True))[0]


def test_the_warning_points_at_the_caller():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        morvex_bullet.load(SOFT)
        morvex_bullet.to_json(read(SOFT))
    assert [os.path.basename(warning.filename) for warning in caught] == ["test_left_out.py"] * 2


def test_load_leaves_out_what_it_is_asked_to():
    document, said = warned(lambda: morvex_bullet.load(fixture_path("hinge"), skip_unsupported=True,
                                                                   schema="physics-01"))
    assert said == [HINGE_LEFT_OUT]
    assert sorted(document["bodies"]) == ["door", "frame"] and document["constraints"] == {}
    with pytest.raises(ValueError):
        morvex_bullet.load(fixture_path("hinge"), schema="physics-01")


def test_batch_outcomes_carry_the_report(tmp_path):
    sources = [SOFT, fixture_path("all_shapes"), fixture_path("hinge")]
    outcomes = morvex_bullet.convert_files(sources, str(tmp_path), to="json", skip_unsupported=True,
                                           schema="physics-01")
    assert [outcome.left_out for outcome in outcomes] == [
        {"soft bodies": {"count": 1, "names": []}}, {},
        {"constraints of other kinds": {"count": 1, "names": ["hinge"]}}]
    assert [outcome.error for outcome in outcomes] == [None] * 3
    plain = morvex_bullet.convert_files(sources, str(tmp_path / "plain"), to="json", schema="physics-01")
    assert plain[2].error == HINGE_ERROR and plain[0].left_out == outcomes[0].left_out


def test_command_line_says_what_each_file_left_out(tmp_path):
    hinge = str(tmp_path / "hinge.bullet")
    shutil.copy(fixture_path("hinge"), hinge)
    refused = run("to-json", "--schema", "physics-01", hinge)
    assert (refused.returncode, refused.stderr.decode()) == (
        1, "%s: %s; --skip-unsupported leaves it out\n" % (hinge, HINGE_ERROR))
    skipped = run("to-json", "--schema", "physics-01", "--skip-unsupported", hinge)
    assert (skipped.returncode, skipped.stderr.decode()) == (0, "%s: warning: %s\n" % (hinge, HINGE_LEFT_OUT))
    assert morvex_bullet.load(str(tmp_path / "hinge.json"))["constraints"] == {}
    batch = run("to-json", "--schema", "physics-01", "--skip-unsupported", "-d", str(tmp_path / "out"), hinge, SOFT)
    assert batch.returncode == 0
    assert batch.stderr.decode().splitlines() == [
        "%s: warning: %s" % (hinge, HINGE_LEFT_OUT), "%s: warning: left out: soft bodies 1" % SOFT,
        "2 files, 4 bodies, 0 failed"]


@pytest.mark.parametrize("command, output", [
    (["to-gltf", "--schema", "physics-01"], "hinge.glb"), (["info", "--schema", "physics-01"], None),
    (["preview", "--schema", "physics-01"], "hinge.png")])
def test_describing_drawing_and_exporting_leave_out_what_they_are_asked_to(tmp_path, command, output):
    hinge = str(tmp_path / "hinge.bullet")
    shutil.copy(fixture_path("hinge"), hinge)
    refused = run(*command, hinge)
    assert (refused.returncode, refused.stderr.decode()) == (
        1, "%s: %s; --skip-unsupported leaves it out\n" % (hinge, HINGE_ERROR))
    skipped = run(*command, "--skip-unsupported", hinge)
    assert (skipped.returncode, skipped.stderr.decode()) == (0, "%s: warning: %s\n" % (hinge, HINGE_LEFT_OUT))
    if output is not None:
        assert (tmp_path / output).stat().st_size > 0


def test_to_gltf_says_what_it_leaves_out(tmp_path):
    result = run("to-gltf", SOFT, "-o", str(tmp_path / "soft.glb"))
    assert (result.returncode, result.stderr.decode()) == (0, "%s: warning: left out: soft bodies 1\n" % SOFT)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", morvex_bullet.LeftOutWarning)
        expected = morvex_bullet.to_json(read(SOFT))
    assert sorted(morvex_bullet.from_gltf((tmp_path / "soft.glb").read_bytes())["bodies"]) == sorted(expected["bodies"])

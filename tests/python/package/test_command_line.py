"""The morvex-bullet command run as a user runs it, on the examples and the fixtures."""
import json
import os
import pty
import shutil
import subprocess
import sys
import tempfile
import tty

import pytest

import _morvex_bullet_api as module
from morvex_bullet import _core
import morvex_bullet
from morvex_bullet import json_text
from morvex_bullet.left_out import left_out_text
from morvex_bullet.summary import describe_scene
from scene_files import EXAMPLES, SOURCE_DIR, fixture_names, fixture_path, run, BUILD_DIR, PACKAGE_PARENT

STACK = [path for path in EXAMPLES if path.endswith("stack.json")][0]


def bullet_of(path):
    return module.convert_from_json(morvex_bullet.load(path))


def physics_02_of(data):
    return _core.convert_to_json_with_report(data, schema="physics-02")


def json_of(path, indent=None, schema="physics-02"):
    """What to-json writes of a .bullet file: its document, physics-02 by default."""
    with open(path, "rb") as source:
        document, _ = _core.convert_to_json_with_report(source.read(), schema=schema)
    return (json_text.dumps(document, indent) + "\n").encode()


def refused_document(tmp_path, name="heavy.json"):
    document = morvex_bullet.load(STACK)
    document["bodies"]["ball"]["mass"] = "heavy"
    path = tmp_path / name
    path.write_text(json.dumps(document))
    return str(path)


def test_to_bullet_writes_beside_the_input_and_says_nothing(tmp_path):
    source = str(tmp_path / "stack.json")
    shutil.copy(STACK, source)
    result = run("to-bullet", source)
    assert (result.returncode, result.stdout, result.stderr) == (0, b"", b"")
    with open(str(tmp_path / "stack.bullet"), "rb") as written:
        assert written.read() == bullet_of(STACK)


def test_several_inputs_without_a_directory_write_beside_each(tmp_path):
    for path in EXAMPLES:
        shutil.copy(path, str(tmp_path))
    sources = sorted(str(path) for path in tmp_path.iterdir())
    result = run("to-bullet", *sources)
    bodies = sum(len(morvex_bullet.load(path)["bodies"]) for path in EXAMPLES)
    assert (result.returncode, result.stderr.decode()) == (0, "%d files, %d bodies, 0 failed\n" % (len(EXAMPLES), bodies))
    for path in EXAMPLES:
        name = os.path.splitext(os.path.basename(path))[0] + ".bullet"
        assert (tmp_path / name).read_bytes() == bullet_of(path)


def test_a_directory_that_cannot_be_made(tmp_path):
    blocker = tmp_path / "file"
    blocker.write_text("")
    result = run("to-bullet", "-d", str(blocker / "out"), STACK, STACK)
    assert (result.returncode, result.stderr.decode()) == (
        1, "morvex-bullet: cannot create %s: Not a directory\n" % (blocker / "out"))


def test_to_json_with_an_output_and_an_indent(tmp_path):
    output = str(tmp_path / "gravity_down_z.json")
    result = run("to-json", fixture_path("gravity_down_z"), "-o", output, "--indent", "2")
    assert (result.returncode, result.stdout, result.stderr) == (0, b"", b"")
    with open(output, "rb") as written:
        text = written.read()
    assert text == json_of(fixture_path("gravity_down_z"), 2)
    assert text.startswith(b'{\n  "coordinate_system": [\n    "right",')


def test_standard_input_and_output_in_both_directions():
    with open(STACK, "rb") as source:
        forward = run("to-bullet", "-", stdin=source.read())
    assert (forward.returncode, forward.stderr) == (0, b"")
    assert forward.stdout == bullet_of(STACK)
    back = run("to-json", "-", "-o", "-", stdin=forward.stdout)
    assert (back.returncode, back.stderr) == (0, b"")
    assert back.stdout == (json_text.dumps(physics_02_of(forward.stdout)[0]) + "\n").encode()


def test_a_refused_file_is_one_line_and_leaves_no_output(tmp_path):
    source = refused_document(tmp_path)
    result = run("to-bullet", source, "-o", str(tmp_path / "heavy.bullet"))
    assert result.returncode == 1
    assert result.stderr.decode() == "%s: /bodies/ball/mass: Object of type float expected, but got str\n" % source
    assert result.stdout == b""
    assert os.listdir(str(tmp_path)) == ["heavy.json"]


@pytest.mark.parametrize("arguments, stdin, expected", [
    # A message about the document itself has no JSON path before it.
    (("to-bullet", "LIST"), b"", "LIST: Object of type dict expected, but got list\n"),
    (("info", "LIST"), b"", "LIST: Object of type dict expected, but got list\n"),
    (("to-bullet", "-"), b"{}", "<stdin>: Required element 'bodies' not found\n"),
    (("to-json", "-", "-o", "-"), b"BULLET", "<stdin>: Can't parse input as bullet data\n"
                                             "<stdin>: note: the data has 6 bytes, fewer than the 12 of Bullet's header\n"),
])
def test_messages_name_the_input_then_say_what_is_wrong(tmp_path, arguments, stdin, expected):
    listing = tmp_path / "list.json"
    listing.write_text("[1]")
    result = run(*[str(listing) if argument == "LIST" else argument for argument in arguments], stdin=stdin)
    assert (result.returncode, result.stdout) == (1, b"")
    assert result.stderr.decode() == expected.replace("LIST", str(listing))


def test_files_that_cannot_be_read_or_written(tmp_path):
    missing = str(tmp_path / "missing.json")
    result = run("to-bullet", missing)
    assert (result.returncode, result.stderr.decode()) == (1, "%s: No such file or directory\n" % missing)
    blocker = tmp_path / "file"
    blocker.write_text("")
    result = run("to-bullet", STACK, "-o", str(blocker / "dir" / "stack.bullet"))
    assert (result.returncode, result.stderr.decode()) == (1, "morvex-bullet: cannot create %s: Not a directory\n"
                                                           % (blocker / "dir"))
    assert os.listdir(str(tmp_path)) == ["file"]


def test_an_output_in_missing_directories_makes_them():
    """As the README's `-o out/level.bullet` does in a fresh tree."""
    with tempfile.TemporaryDirectory() as directory:
        result = run("to-bullet", STACK, "-o", os.path.join("out", "level", "stack.bullet"), cwd=directory)
        assert (result.returncode, result.stderr) == (0, b"")
        with open(os.path.join(directory, "out", "level", "stack.bullet"), "rb") as written:
            assert written.read() == bullet_of(STACK)


def test_binary_data_to_a_terminal_needs_force():
    to_bullet = ("to-bullet", STACK, "-o", "-")
    assert with_a_terminal(to_bullet, "stdout") == (
        1, b"", b"morvex-bullet: binary data not written to a terminal; use -f to force it\n")
    assert with_a_terminal(("to-bullet", "-f") + to_bullet[1:], "stdout") == (0, bullet_of(STACK), b"")


def test_bullet_data_that_bullet_cannot_parse(tmp_path):
    source = tmp_path / "short.bullet"
    source.write_bytes(b"BULLET")
    result = run("to-json", str(source))
    assert (result.returncode, result.stderr.decode()) == (
        1, "%s: Can't parse input as bullet data\n%s: note: the data has 6 bytes, fewer than the 12 of Bullet's "
           "header\n" % (source, source))
    assert os.listdir(str(tmp_path)) == ["short.bullet"]


def test_to_bullet_of_bullet_data_says_so():
    result = run("to-bullet", fixture_path("one_box"), "-o", "-")
    assert (result.returncode, result.stdout) == (1, b"")
    assert result.stderr.decode() == "%s: expected JSON text, got Bullet data\n" % fixture_path("one_box")


OLD_TEXT = b"the user's own file\n"


@pytest.mark.parametrize("arguments, expected_status, expected_errors, replaced", [
    (["to-json", "D/scene.bullet"], 1, "D/scene.json: already exists; use -f to replace it\n", False),
    (["to-json", "-f", "D/scene.bullet"], 0, "", True),
    (["to-json", "--force", "D/scene.bullet"], 0, "", True),
    (["to-json", "D/scene.bullet", "-o", "D/scene.json"], 1, "D/scene.json: already exists; use -f to replace it\n",
     False),
    (["to-json", "-f", "D/scene.bullet", "-o", "D/scene.json"], 0, "", True),
    (["to-json", "D/scene.bullet", "-d", "D"], 1,
     "D/scene.json: already exists; use -f to replace it\n1 file, 0 bodies, 1 failed\n", False),
    (["to-json", "-f", "D/scene.bullet", "-d", "D"], 0, "1 file, 1 body, 0 failed\n", True),
    (["to-json", "D/scene.bullet", "D/other.bullet"], 1,
     "D/scene.json: already exists; use -f to replace it\n2 files, 1 body, 1 failed\n", False),
    (["to-json", "-f", "D/scene.bullet", "D/other.bullet"], 0, "2 files, 2 bodies, 0 failed\n", True),
])
def test_an_output_beside_its_input_replaces_a_file_only_when_forced(tmp_path, arguments, expected_status,
                                                                      expected_errors, replaced):
    for name in ("scene.bullet", "other.bullet"):
        shutil.copy(fixture_path("one_box"), str(tmp_path / name))
    (tmp_path / "scene.json").write_bytes(OLD_TEXT)
    result = run(*[argument.replace("D", str(tmp_path)) for argument in arguments])
    assert (result.returncode, result.stderr.decode()) == (expected_status,
                                                          expected_errors.replace("D", str(tmp_path)))
    expected = json_of(fixture_path("one_box")) if replaced else OLD_TEXT
    assert (tmp_path / "scene.json").read_bytes() == expected
    others = ["other.json"] if "D/other.bullet" in arguments else []
    assert sorted(os.listdir(str(tmp_path))) == ["other.bullet"] + others + ["scene.bullet", "scene.json"]


@pytest.mark.parametrize("arguments", [
    ["to-bullet", "D/a.json", "-o", "D/a.json"],
    ["to-bullet", "D/a.json", "-o", "D/link.json"],
    ["to-bullet", "D/a.json", "-o", "D/hard.json"],
    ["to-bullet", "-f", "D/json.bullet"],
    ["to-bullet", "D/json.bullet", "-d", "D"],
    ["to-bullet", "-f", "D/json.bullet", "D/other.json"],
])
def test_an_output_that_is_the_input_itself_is_always_refused(tmp_path, arguments):
    for name in ("a.json", "json.bullet", "other.json"):
        shutil.copy(STACK, str(tmp_path / name))
    os.symlink("a.json", str(tmp_path / "link.json"))
    os.link(str(tmp_path / "a.json"), str(tmp_path / "hard.json"))
    result = run(*[argument.replace("D", str(tmp_path)) for argument in arguments])
    source = [argument for argument in arguments if argument.startswith("D/")][0]
    lines = ["%s: the output is the input itself" % source.replace("D", str(tmp_path))]
    if "D/other.json" in arguments:
        lines.append("2 files, 8 bodies, 1 failed")
    elif "-d" in arguments:
        lines.append("1 file, 0 bodies, 1 failed")
    assert (result.returncode, result.stderr.decode()) == (1, "".join(line + "\n" for line in lines))
    with open(STACK, "rb") as original:
        text = original.read()
    for name in ("a.json", "json.bullet", "hard.json"):
        assert (tmp_path / name).read_bytes() == text, name


def test_a_directory_of_outputs_in_parallel_with_a_summary(tmp_path):
    fixtures = [fixture_path(name) for name in fixture_names("document")]
    refused = fixture_path(fixture_names("error")[0])
    out_dir = tmp_path / "out"
    result = run("to-json", "--schema", "physics-01", "-d", str(out_dir), "-j", "3", *(fixtures + [refused]))
    assert result.returncode == 1
    with open(refused[:-len(".bullet")] + ".expected.json") as source:
        message = json.load(source)["error"]["message"]
    bodies = sum(len(json.loads(json_of(path, schema="physics-01"))["bodies"]) for path in fixtures)
    warnings = ["%s: warning: %s" % (path, left_out_text(report)) for path, report in
                ((path, _core.convert_to_json_with_report(open(path, "rb").read())[1]) for path in fixtures) if report]
    assert len(warnings) == 9, "the fixtures of twin names and of collision objects in their four layouts, and the " \
        "double-precision collision object"
    assert result.stderr.decode().splitlines() == warnings + [
        "%s: %s; --skip-unsupported leaves it out" % (refused, message),
        "%d files, %d bodies, 1 failed" % (len(fixtures) + 1, bodies)]
    assert sorted(os.listdir(str(out_dir))) == sorted(os.path.basename(path)[:-len(".bullet")] + ".json"
                                                      for path in fixtures)
    for path in fixtures:
        name = os.path.basename(path)[:-len(".bullet")] + ".json"
        assert (out_dir / name).read_bytes() == json_of(path, schema="physics-01")


def test_examples_to_a_directory_and_back(tmp_path):
    forward = run("to-bullet", "-d", str(tmp_path / "bullet"), "-j", "2", *EXAMPLES)
    bodies = sum(len(morvex_bullet.load(path)["bodies"]) for path in EXAMPLES)
    assert (forward.returncode, forward.stdout) == (0, b"")
    assert forward.stderr.decode() == "%d files, %d bodies, 0 failed\n" % (len(EXAMPLES), bodies)
    written = sorted(str(path) for path in (tmp_path / "bullet").iterdir())
    back = run("to-json", "-d", str(tmp_path / "json"), *written)
    assert back.returncode == 0
    for path in EXAMPLES:
        name = os.path.splitext(os.path.basename(path))[0]
        assert (tmp_path / "bullet" / (name + ".bullet")).read_bytes() == bullet_of(path)
        assert (tmp_path / "json" / (name + ".json")).read_bytes() == json_of(str(tmp_path / "bullet" / (name + ".bullet")))


def with_a_terminal(arguments, stream):
    """Runs the command line with standard output or error (stream) on a raw pseudo-terminal: its
    exit status, all that it showed there and, of standard output on the terminal, standard error."""
    controller, terminal = pty.openpty()
    tty.setraw(terminal)
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([BUILD_DIR, PACKAGE_PARENT]))
    outputs = {"stdout": subprocess.DEVNULL, "stderr": subprocess.PIPE, stream: terminal}
    process = subprocess.Popen([sys.executable, "-m", "morvex_bullet", *arguments], stdin=subprocess.DEVNULL,
                               env=environment, **outputs)
    os.close(terminal)
    shown = b""
    while True:
        try:
            chunk = os.read(controller, 65536)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    os.close(controller)
    errors = process.stderr.read() if process.stderr else b""
    return process.wait(timeout=60), shown, errors


def on_a_terminal(*arguments):
    """Runs the command line with standard error on a pseudo-terminal; its exit status and
    all that it showed there."""
    status, shown, _ = with_a_terminal(arguments, "stderr")
    return status, shown.decode()


def test_a_progress_bar_when_standard_error_is_a_terminal(tmp_path):
    status, text = on_a_terminal("to-bullet", "-d", str(tmp_path), *EXAMPLES)
    assert status == 0
    assert "100%" in text and "%d/%d" % (len(EXAMPLES), len(EXAMPLES)) in text
    assert text.rstrip().endswith("%d files, %d bodies, 0 failed" % (
        len(EXAMPLES), sum(len(morvex_bullet.load(path)["bodies"]) for path in EXAMPLES)))


def bodies_in(*paths):
    return sum(len(morvex_bullet.load(path)["bodies"]) for path in paths)


def test_validate_is_quiet_about_a_valid_document_and_sums_up_several():
    result = run("validate", STACK)
    assert (result.returncode, result.stdout, result.stderr) == (0, b"", b"")
    files = EXAMPLES + [fixture_path("one_box")]
    result = run("validate", *files)
    assert (result.returncode, result.stdout) == (0, b"")
    assert result.stderr.decode() == "%d files, %d bodies, 0 failed, 0 with warnings\n" % (len(files), bodies_in(*files))


def scene_file(tmp_path, name, edit):
    """A copy of the stack example, edited, as a file."""
    document = morvex_bullet.load(STACK)
    edit(document)
    path = tmp_path / name
    path.write_text(json.dumps(document))
    return str(path)


def test_validate_gives_each_fault_once_the_schemas_then_the_modules(tmp_path):
    source = refused_document(tmp_path)
    weightless = scene_file(tmp_path, "weightless.json", lambda document: document["bodies"]["ball"].update(mass=0.0))
    broken = tmp_path / "broken.json"
    broken.write_text("{")
    result = run("validate", STACK, source, weightless, str(broken))
    assert result.returncode == 1
    assert result.stderr.decode().splitlines() == [
        "%s: /bodies/ball/mass: 'heavy' is not of type 'number'" % source,
        "%s: /bodies/ball: Rigid body ball is dynamic, but has zero mass" % weightless,
        "%s: not JSON text (line 1, column 2): Expecting property name enclosed in double quotes" % broken,
        "4 files, %d bodies, 3 failed, 0 with warnings" % (3 * bodies_in(STACK)),
    ]


def misspelt(document):
    document["bodies"]["drum"]["shape"]["axsi"] = document["bodies"]["drum"]["shape"].pop("axis")
    document["bodies"]["ball"]["friction"] = 1.25


def test_validate_warns_and_fails_on_warnings_with_strict_only(tmp_path):
    path = scene_file(tmp_path, "misspelt.json", misspelt)
    warnings = ["%s: warning: /bodies/drum/shape/axsi: unknown key (did you mean 'axis'?)" % path,
                "%s: warning: /bodies/ball/friction: 1.25 is outside 0..1 (a round trip through .bullet clamps it)" % path]
    result = run("validate", path)
    assert (result.returncode, result.stdout, result.stderr.decode().splitlines()) == (0, b"", warnings)
    result = run("validate", "--strict", path, STACK)
    assert (result.returncode, result.stdout) == (1, b"")
    assert result.stderr.decode().splitlines() == warnings + [
        "2 files, %d bodies, 1 failed, 1 with warnings" % (2 * bodies_in(STACK))]
    assert run("to-bullet", path, "-o", str(tmp_path / "misspelt.bullet")).returncode == 0


def test_validate_in_parallel_and_with_the_schemas_report_says_the_same(tmp_path):
    files = EXAMPLES + [fixture_path("one_box"), refused_document(tmp_path), scene_file(tmp_path, "misspelt.json", misspelt),
                        scene_file(tmp_path, "weightless.json", lambda document: document["bodies"]["ball"].update(mass=0.0))]
    alone = run("validate", *files)
    assert alone.returncode == 1 and len(alone.stderr.decode().splitlines()) == 5
    for options in (["-j", "3"], ["--schema"], ["--schema", "-j", "2"]):
        result = run("validate", *options, *files)
        assert (result.returncode, result.stdout, result.stderr) == (1, b"", alone.stderr)


def test_validate_shows_a_progress_bar_on_a_terminal(tmp_path):
    status, text = on_a_terminal("validate", "-j", "2", *EXAMPLES)
    assert status == 0
    assert "100%" in text and "%d/%d" % (len(EXAMPLES), len(EXAMPLES)) in text
    assert text.rstrip().endswith("%d files, %d bodies, 0 failed, 0 with warnings" % (len(EXAMPLES), bodies_in(*EXAMPLES)))


X = "x" * 1000
TYPES = "['static', 'dynamic', 'kinematic']"


@pytest.mark.parametrize("place, value_text, expected", [
    # Too deep for the schema's checks to describe: one line, then the module's complaint.
    ("type", "[" * 990 + '"box"' + "]" * 990,
     ["nested too deeply to check against the schema",
      "/bodies/ball/type: Object of type str expected, but got list"]),
    # A long value is cut in its middle, the complaint at the end kept.
    ("type", json.dumps(X),
     ["/bodies/ball/type: '%s ... %s' is not one of %s" % ("x" * 133, "x" * 16, TYPES)]),
    # Only the first schema errors, then how many more.
    ("shape", json.dumps({"type": "mesh", "indices": [[0, 1, 2]] * 30, "vertices": [[0.0, 0.0, 0.0]] * 3}),
     ["/bodies/ball/shape/indices/%d: [0, 1, 2] is not of type 'integer'" % index for index in range(20)]
     + ["... and 10 more errors"]),
])
def test_validate_reports_a_bounded_line_per_error(tmp_path, place, value_text, expected):
    """value_text: JSON text, written into the document by hand (json.dumps cannot nest so deep)."""
    document = morvex_bullet.load(STACK)
    document["bodies"]["ball"][place] = "VALUE"
    path = tmp_path / "faulty.json"
    path.write_text(json.dumps(document).replace('"VALUE"', value_text))
    result = run("validate", str(path))
    assert (result.returncode, result.stdout) == (1, b"")
    assert result.stderr.decode().splitlines() == ["%s: %s" % (path, line) for line in expected]


def test_validate_reports_a_files_first_warnings_then_how_many_more(tmp_path):
    def typos(document):
        for index in range(25):
            document["bodies"]["ball"]["key%02d" % index] = 0.0
    path = scene_file(tmp_path, "typos.json", typos)
    result = run("validate", path)
    assert (result.returncode, result.stdout) == (0, b"")
    assert result.stderr.decode().splitlines() == (
        ["%s: warning: /bodies/ball/key%02d: unknown key" % (path, index) for index in range(20)]
        + ["%s: warning: ... and 5 more warnings" % path])


def test_usage_errors_exit_with_2():
    assert run().returncode == 2
    result = run("to-bullet", STACK, STACK, "-o", "x.bullet")
    assert result.returncode == 2
    assert result.stderr.decode().splitlines()[0].startswith("usage: morvex-bullet to-bullet [-h]")
    assert result.stderr.decode().splitlines()[-1] == "morvex-bullet to-bullet: error: -o takes one input; use -d DIR for several"
    for arguments, message in [
            (("to-json", "--indent", "-1", "x.bullet"), "to-json: error: argument --indent: must be 0 or more: -1"),
            (("to-json", "--indent", "x", "x.bullet"), "to-json: error: argument --indent: not a whole number: x"),
            (("to-json", "-j", "0", "x.bullet"), "to-json: error: argument -j/--jobs: must be 1 or more: 0"),
            (("to-bullet", "-d", "out", "-"), "to-bullet: error: -d takes named inputs; convert standard input with -o"),
            (("to-bullet", "a.json", "-"), "to-bullet: error: standard input can only be converted alone")]:
        result = run(*arguments)
        assert result.returncode == 2
        assert result.stderr.decode().splitlines()[-1] == "morvex-bullet " + message
    assert run("frobnicate").returncode == 2


def test_help_explains_the_commands():
    result = run("--help")
    assert result.returncode == 0
    text = result.stdout.decode()
    for command in ("to-bullet", "to-json", "info", "validate", "preview"):
        assert command in text
    assert "Exit status: 0 when every file succeeded, 1 when one failed, 2 for a usage error." in text
    conversion = run("to-json", "--help").stdout.decode()
    assert "--indent N" in conversion and "-d DIR, --directory DIR" in conversion


def test_info_prints_each_scene_and_names_the_files_it_cannot_read(tmp_path):
    refused = fixture_path(fixture_names("error")[0])
    result = run("info", "--schema", "physics-01", STACK, refused, fixture_path("one_box"))
    assert result.returncode == 1
    with open(fixture_path("one_box"), "rb") as source:
        data = source.read()
    expected = "%s\n%s\n\n%s\n%s\n" % (STACK, describe_scene(morvex_bullet.load(STACK), os.path.getsize(STACK)),
                                        fixture_path("one_box"), describe_scene(module.convert_to_json(data), len(data)))
    assert result.stdout.decode() == expected
    with open(refused[:-len(".bullet")] + ".expected.json") as source:
        message = json.load(source)["error"]["message"]
    assert result.stderr.decode() == "%s: %s; --skip-unsupported leaves it out\n" % (refused, message)


def shapeless_document(tmp_path, name="shapeless.json"):
    """A document that describing and drawing fail on, and the module refuses."""
    document = morvex_bullet.load(STACK)
    del document["bodies"]["ball"]["shape"]
    path = tmp_path / name
    path.write_text(json.dumps(document))
    return str(path)


def test_info_of_a_document_it_cannot_describe_gives_the_modules_message(tmp_path):
    source = shapeless_document(tmp_path)
    result = run("info", source, STACK)
    assert result.returncode == 1
    assert result.stdout.decode() == "%s\n%s\n" % (STACK, describe_scene(morvex_bullet.load(STACK), os.path.getsize(STACK)))
    assert result.stderr.decode() == "%s: /bodies/ball: Required element 'shape' not found\n" % source


def test_preview_draws_the_picture_render_preview_draws(tmp_path):
    from morvex_bullet.preview import render_preview
    result = run("preview", STACK, "-o", str(tmp_path / "stack.png"))
    assert (result.returncode, result.stdout, result.stderr) == (0, b"", b"")
    render_preview(morvex_bullet.load(STACK), str(tmp_path / "direct.png"))
    picture = (tmp_path / "stack.png").read_bytes()
    assert picture.startswith(b"\x89PNG\r\n\x1a\n")
    assert picture == (tmp_path / "direct.png").read_bytes()
    assert sorted(os.listdir(str(tmp_path))) == ["direct.png", "stack.png"]


def test_preview_is_quiet_about_names_its_font_cannot_draw(tmp_path):
    document = morvex_bullet.load(STACK)
    document["bodies"]["\u7bb1\U0001f4e6"] = document["bodies"].pop("ball")
    source = tmp_path / "odd.json"
    source.write_text(json.dumps(document))
    result = run("preview", str(source))
    assert (result.returncode, result.stdout, result.stderr) == (0, b"", b"")
    assert (tmp_path / "odd.png").read_bytes().startswith(b"\x89PNG\r\n\x1a\n")


def test_preview_of_a_scene_beyond_float32_gives_the_modules_error_only(tmp_path):
    """Bodies 2e308 apart: the translations are infinities in float32, which the module refuses, and
    numpy's warnings about the overflowing extent are not shown."""
    document = morvex_bullet.load(STACK)
    document["bodies"]["ball"]["transform"]["translation"] = [1e308, 0.0, 0.0]
    document["bodies"]["pill"]["transform"]["translation"] = [-1e308, 0.0, 0.0]
    source = tmp_path / "far.json"
    source.write_text(json.dumps(document))
    result = run("preview", str(source))
    assert (result.returncode, result.stdout) == (1, b"")
    assert result.stderr.decode() == "%s: /bodies/ball/transform/translation/0: not a finite number\n" % source
    assert os.listdir(str(tmp_path)) == ["far.json"]


def test_preview_of_a_bullet_file_writes_beside_it_by_default(tmp_path):
    source = tmp_path / "one_box.bullet"
    shutil.copy(fixture_path("one_box"), str(source))
    result = run("preview", str(source))
    assert (result.returncode, result.stderr) == (0, b"")
    assert (tmp_path / "one_box.png").read_bytes().startswith(b"\x89PNG\r\n\x1a\n")


def test_preview_of_a_document_it_cannot_draw_leaves_no_picture(tmp_path):
    source = shapeless_document(tmp_path)
    result = run("preview", source, "-o", str(tmp_path / "shapeless.png"))
    assert result.returncode == 1
    assert result.stderr.decode() == "%s: /bodies/ball: Required element 'shape' not found\n" % source
    assert os.listdir(str(tmp_path)) == ["shapeless.json"]


def test_preview_into_a_missing_directory(tmp_path):
    target = str(tmp_path / "missing" / "stack.png")
    result = run("preview", STACK, "-o", target)
    assert result.returncode == 1
    assert result.stderr.decode() == "%s: cannot write %s: No such file or directory\n" % (STACK, target)


def test_preview_writes_a_jpeg_for_a_jpg_suffix_and_refuses_suffixes_it_cannot_write(tmp_path):
    from morvex_bullet.preview import render_preview
    for name in ("stack.jpg", "STACK.JPEG"):
        result = run("preview", STACK, "-o", str(tmp_path / name))
        assert (result.returncode, result.stdout, result.stderr) == (0, b"", b"")
    render_preview(morvex_bullet.load(STACK), str(tmp_path / "direct.jpg"), "jpeg")
    picture = (tmp_path / "stack.jpg").read_bytes()
    assert picture.startswith(b"\xff\xd8\xff")
    assert picture == (tmp_path / "direct.jpg").read_bytes() == (tmp_path / "STACK.JPEG").read_bytes()
    for name, shown in (("stack.gif", ".gif"), ("stack", "without a suffix")):
        result = run("preview", STACK, "-o", str(tmp_path / name))
        assert (result.returncode, result.stdout) == (2, b"")
        assert result.stderr.decode().splitlines()[-1] == (
            "morvex-bullet preview: error: pictures are .png or .jpg (.jpeg), not %s" % shown)
    assert sorted(os.listdir(str(tmp_path))) == ["STACK.JPEG", "direct.jpg", "stack.jpg"]


def test_info_validate_and_preview_read_standard_input(tmp_path):
    with open(STACK, "rb") as source:
        text = source.read()
    info = run("info", "-", stdin=text)
    assert (info.returncode, info.stderr) == (0, b"")
    assert info.stdout.decode() == "<stdin>\n%s\n" % describe_scene(morvex_bullet.load(STACK), len(text))
    assert run("validate", "-", stdin=text).returncode == 0
    refused = run("validate", "-", stdin=b"[1]")
    assert refused.returncode == 1
    assert refused.stderr.decode().splitlines()[-1] == "<stdin>: [1] is not of type 'object'"
    assert run("info", "-", stdin=b"[1]").stderr.decode() == "<stdin>: Object of type dict expected, but got list\n"
    picture = run("preview", "-", "-o", str(tmp_path / "piped.png"), stdin=text)
    assert (picture.returncode, picture.stdout, picture.stderr) == (0, b"", b"")
    assert run("preview", STACK, "-o", str(tmp_path / "named.png")).returncode == 0
    assert (tmp_path / "piped.png").read_bytes() == (tmp_path / "named.png").read_bytes()
    unnamed = run("preview", "-", stdin=text)
    assert (unnamed.returncode, unnamed.stderr.decode().splitlines()[-1]) == (
        2, "morvex-bullet preview: error: a picture of standard input needs -o PICTURE")
    assert sorted(os.listdir(str(tmp_path))) == ["named.png", "piped.png"]


def test_version_is_the_projects():
    with open(os.path.join(SOURCE_DIR, "pyproject.toml")) as source:
        version = [line.split('"')[1] for line in source if line.startswith("version = ")][0]
    result = run("--version")
    assert (result.returncode, result.stdout.decode(), result.stderr) == (0, "morvex-bullet %s\n" % version, b"")


@pytest.mark.parametrize("command", ["to-bullet", "to-json", "info", "validate", "preview"])
def test_an_unknown_option_after_a_command_gives_that_commands_usage(command):
    result = run(command, "--frobnicate", STACK)
    assert (result.returncode, result.stdout) == (2, b"")
    lines = result.stderr.decode().splitlines()
    assert lines[0].startswith("usage: morvex-bullet %s [-h]" % command)
    assert lines[-1] == "morvex-bullet %s: error: unrecognized arguments: --frobnicate" % command


@pytest.mark.parametrize("name, directions", [
    ("one_box", "x right, y up, z backward"),
    ("gravity_down_z", "x right, y backward, z up"),
    ("gravity_down_x", "x up, y backward, z right"),
])
def test_info_of_bullet_data_without_a_trailer_has_the_up_axis_of_its_gravity(name, directions):
    result = run("info", fixture_path(name))
    assert (result.returncode, result.stderr) == (0, b"")
    assert result.stdout.decode().splitlines()[1] == "coordinate system  " + directions


def test_info_preview_and_validate_read_bullet_data_as_physics_02(tmp_path):
    """Of .bullet inputs, by default: the constraint and shape kinds physics-01 has no form for are
    counted, drawn and checked; --schema physics-01 gives physics-01's refusal, as before."""
    hinge, compound = fixture_path("hinge"), fixture_path("compound_nested_two_children")
    result = run("info", hinge, compound)
    assert (result.returncode, result.stderr) == (0, b"")
    assert result.stdout.decode() == "\n".join([
        hinge,
        "coordinate system  x right, y up, z backward",
        "bodies             2: 2 dynamic",
        "shapes             2 box",
        "constraints        1: 1 hinge",
        "triangles          0",
        "bounds             x 0.5 .. 4.5, y 1.5 .. 6, z 2.5 .. 6.5",
        "extent             4 x 4.5 x 4",
        "file               {:,} bytes".format(os.path.getsize(hinge)),
        "",
        compound,
        "coordinate system  x right, y up, z backward",
        "bodies             2: 2 static",
        "shapes             1 box, 2 sphere, 2 compound",
        "constraints        0",
        "triangles          0",
        "bounds             x -1.5 .. 1.5, y -1 .. 4.5, z -1.5 .. 1.5",
        "extent             3 x 5.5 x 3",
        "file               {:,} bytes".format(os.path.getsize(compound)),
        ""])
    hinge_refusal = "%s: Constraint hinge (#0) is not 6dof, but we only support those: it is btHingeConstraint; " \
                    "--skip-unsupported leaves it out\n" % hinge
    old = run("info", "--schema", "physics-01", hinge)
    assert (old.returncode, old.stdout, old.stderr.decode()) == (1, b"", hinge_refusal)
    picture = str(tmp_path / "compound.png")
    drawn = run("preview", compound, "-o", picture)
    assert (drawn.returncode, drawn.stdout, drawn.stderr) == (0, b"", b"")
    assert open(picture, "rb").read(8) == b"\x89PNG\r\n\x1a\n"
    old = run("preview", "--schema", "physics-01", hinge, "-o", str(tmp_path / "hinge.png"))
    assert (old.returncode, old.stderr.decode()) == (1, hinge_refusal)
    assert not os.path.exists(str(tmp_path / "hinge.png"))
    checked = run("validate", hinge, compound)
    assert (checked.returncode, checked.stdout, checked.stderr.decode()) == (
        0, b"", "2 files, 4 bodies, 0 failed, 0 with warnings\n")

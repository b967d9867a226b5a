"""Every shell and Python example of the README, run as a reader would run it, in a directory
that holds the files the examples name; the transcripts ("$ command", then its output) must
print what the README shows. Not run here: Install, which installs Debian packages (make
package-test installs the package the same way), the make targets, and sample figures."""
import json
import os
import re
import shutil
import subprocess
import sys
import warnings

import pytest

import morvex_bullet
from conftest import BUILD_DIR, PACKAGE_PARENT
from scene_files import EXAMPLES, SOURCE_DIR, fixture_path

README = os.path.join(SOURCE_DIR, "README.md")

# Sections whose blocks are not examples to run: installing, make targets, measured figures, the
# source tree.
NOT_RUN = ("## Install", "## Commands", "## Performance", "### File to file through JSON text", "### glTF",
           "## Layout")


def readme_blocks():
    """(first line number, section, lines) of each block indented by four spaces."""
    with open(README, encoding="utf-8") as source:
        lines = source.read().split("\n")
    blocks, current, section = [], None, ""
    for number, line in enumerate(lines, 1):
        if line.startswith("#"):
            section = line
        indented = line.startswith("    ")
        if indented and (current is not None or lines[number - 2].strip() == ""):
            if current is None:
                current = (number, section, [])
                blocks.append(current)
            current[2].append(line[4:])
        elif current is not None and line.strip() == "" and number < len(lines) and lines[number].startswith("    "):
            current[2].append("")
        else:
            current = None
    return [(number, section, block) for number, section, block in blocks if section not in NOT_RUN]


def kind(block):
    first = block[0]
    if first.startswith("{"):
        return "json"
    if first.startswith("$ "):
        return "transcript"
    if first.startswith(("morvex-bullet", "cat ")):
        return "shell"
    if first.startswith("interrupted:"):
        return "sample"
    return "python"


def document_example():
    (block,) = [block for _, section, block in readme_blocks() if kind(block) == "json"]
    return json.loads("\n".join(block))


@pytest.fixture
def workspace(tmp_path):
    """A directory with the files the examples name, and a morvex-bullet command on PATH."""
    place = tmp_path
    shutil.copytree(os.path.join(SOURCE_DIR, "examples"), str(place / "examples"))
    (place / "scene.json").write_text(json.dumps(document_example(), indent=2))
    (place / "scenes").mkdir()
    for path in EXAMPLES:
        shutil.copy(path, str(place / "scenes"))
    shutil.copy(fixture_path("hinge"), str(place / "fracture.bullet"))
    # A model without physics, as glTF JSON text (read by content, whatever the name).
    (place / "model.glb").write_text(json.dumps({"asset": {"version": "2.0"}, "nodes": [{"name": "teapot"}]}))
    with open(os.path.join(SOURCE_DIR, "examples", "crate_on_floor.json")) as source:
        crate = json.load(source)
    with open(os.path.join(SOURCE_DIR, "examples", "stack.json")) as source:
        stack = json.load(source)
    broken = json.loads(json.dumps(crate))
    broken["bodies"]["crate"]["mass"] = "heavy"
    (place / "broken.json").write_text(json.dumps(broken))
    typo = json.loads(json.dumps(stack))
    typo["bodies"]["drum"]["shape"]["axsi"] = typo["bodies"]["drum"]["shape"].pop("axis", "y")
    typo["bodies"]["ball"]["friction"] = 1.2
    (place / "typo.json").write_text(json.dumps(typo))
    heavy = json.loads(json.dumps(stack))
    heavy["bodies"]["ground"]["mass"] = 5.0
    (place / "heavy_ground.json").write_text(json.dumps(heavy))
    command = place / "bin" / "morvex-bullet"
    command.parent.mkdir()
    command.write_text("#!/bin/sh\nexec %s -m morvex_bullet \"$@\"\n" % sys.executable)
    command.chmod(0o755)
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([BUILD_DIR, PACKAGE_PARENT]),
                       PATH=os.pathsep.join([str(command.parent), os.environ["PATH"]]))
    return place, environment


def shell(line, workspace):
    place, environment = workspace
    return subprocess.run(["/bin/sh", "-c", line], cwd=str(place), env=environment, capture_output=True, timeout=300)


def test_the_document_example_converts_without_a_warning():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        data = morvex_bullet.to_bullet(document_example())
    back = morvex_bullet.to_json(data)
    assert sorted(back["bodies"]) == ["crate", "door", "floor"] and list(back["constraints"]) == ["hinge"]


# What a batch of several files prints when all succeed.
SUMMARY = re.compile(r"\d+ files?, \d+ bod(y|ies), 0 failed(, 0 with warnings)?\n")


def test_every_shell_line_succeeds(workspace):
    """In order, as a reader tries them: quiet, but for a batch's summary line."""
    lines = [line for _, _, block in readme_blocks() if kind(block) == "shell" for line in block if line]
    assert len(lines) > 10
    for line in lines:
        result = shell(line, workspace)
        assert (line, result.returncode) == (line, 0), result.stderr
        assert result.stderr == b"" or SUMMARY.fullmatch(result.stderr.decode()), (line, result.stderr)


def test_every_transcript_prints_what_the_readme_shows(workspace):
    transcripts = [block for _, _, block in readme_blocks() if kind(block) == "transcript"]
    assert transcripts
    for block in transcripts:
        result = shell(block[0][2:], workspace)
        shown = (result.stdout + result.stderr).decode().splitlines()
        if "fracture.bullet" in block[0]:
            # The README's fracture has 438 joints; the workspace's, a hinge.
            assert [re.sub(r" \d+ \(.*", "", line) for line in shown] == \
                [re.sub(r" \d+ \(.*", "", line) for line in block[1:]]
            continue
        assert shown == block[1:], block[0]


def test_every_python_example_runs(workspace):
    place, environment = workspace
    namespace = {}
    previous = os.getcwd()
    os.chdir(str(place))
    try:
        for number, _, block in readme_blocks():
            if kind(block) != "python":
                continue
            code = "\n".join(block)
            if "__main__" in code:
                script = place / ("example_%d.py" % number)
                script.write_text(code)
                result = subprocess.run([sys.executable, str(script), "dask_out", "scenes/stack.json",
                                         "scenes/lift.json"], cwd=str(place), env=environment, capture_output=True,
                                        timeout=300)
                assert (number, result.returncode) == (number, 0), result.stderr.decode()[-2000:]
                continue
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", morvex_bullet.LeftOutWarning)
                exec(compile(code, "README.md:%d" % number, "exec"), namespace)
    finally:
        os.chdir(previous)

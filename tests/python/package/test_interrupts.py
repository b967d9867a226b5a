"""Ctrl-C, as a terminal sends it to the whole process group. Inputs that are named pipes hold
conversions open until the test has sent the signal, so every run stops at a known place."""
import os
import signal
import subprocess
import sys

import pytest

import morvex_bullet
from scene_files import BUILD_DIR, EXAMPLES, PACKAGE_PARENT

STACK = [path for path in EXAMPLES if path.endswith("stack.json")][0]


def start(*arguments, interrupts=signal.SIG_DFL):
    """The command in a process group of its own, with Ctrl-C's default action as a terminal's
    commands get it (a test run in the background of a script has it ignored, which children
    inherit), or the one given."""
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([BUILD_DIR, PACKAGE_PARENT]))
    return subprocess.Popen([sys.executable, "-m", "morvex_bullet"] + list(arguments), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=environment, start_new_session=True,
                            preexec_fn=lambda: signal.signal(signal.SIGINT, interrupts))


def interrupted(process, pipes):
    """Waits until the command reads every pipe, sends Ctrl-C, then lets the reads finish."""
    with open(STACK, "rb") as source:
        text = source.read()
    feeds = [open(pipe, "wb") for pipe in pipes]  # each open waits for its reader
    os.killpg(process.pid, signal.SIGINT)
    for feed in feeds:
        feed.write(text)
        feed.close()
    stdout, stderr = process.communicate(timeout=120)
    return process.returncode, stdout, stderr.decode()


def scene_inputs(directory, names):
    """JSON inputs of the stack example: "pipe" names are named pipes, the others files."""
    paths = []
    for name in names:
        path = str(directory / (name + ".json"))
        if name.startswith("pipe"):
            os.mkfifo(path)
        else:
            with open(STACK, "rb") as source, open(path, "wb") as copy:
                copy.write(source.read())
        paths.append(path)
    return paths


@pytest.mark.parametrize("jobs, names", [
    ("1", ["first", "pipe", "third", "fourth"]),
    ("2", ["pipe1", "pipe2", "third", "fourth"]),
], ids=["one at a time", "two processes"])
def test_ctrl_c_stops_a_batch_after_the_files_it_started(tmp_path, jobs, names):
    inputs = scene_inputs(tmp_path, names)
    out = tmp_path / "out"
    process = start("to-bullet", "-j", jobs, "-d", str(out), *inputs)
    status, stdout, stderr = interrupted(process, [path for path in inputs if "pipe" in path])
    assert (status, stdout, stderr) == (130, b"", "interrupted: 2 of 4 files done, 16 bodies, 0 failed\n")
    stack = morvex_bullet.to_bullet(morvex_bullet.load(STACK))
    assert sorted(os.listdir(str(out))) == [names[0] + ".bullet", names[1] + ".bullet"]
    for name in os.listdir(str(out)):
        assert (out / name).read_bytes() == stack


def test_a_batch_started_with_ctrl_c_ignored_goes_on_ignoring_it(tmp_path):
    inputs = scene_inputs(tmp_path, ["pipe1", "pipe2", "third", "fourth"])
    out = tmp_path / "out"
    process = start("to-bullet", "-j", "2", "-d", str(out), *inputs, interrupts=signal.SIG_IGN)
    status, stdout, stderr = interrupted(process, inputs[:2])
    assert (status, stdout, stderr) == (0, b"", "4 files, 32 bodies, 0 failed\n")
    assert sorted(os.listdir(str(out))) == ["fourth.bullet", "pipe1.bullet", "pipe2.bullet", "third.bullet"]


@pytest.mark.parametrize("arguments", [
    ["to-bullet", "IN", "-o", "OUT/scene.bullet"],
    ["to-bullet", "IN"],
    ["info", "IN"],
    ["preview", "IN", "-o", "OUT/scene.png"],
])
def test_ctrl_c_stops_one_file_with_a_line_and_writes_nothing(tmp_path, arguments):
    [pipe] = scene_inputs(tmp_path, ["pipe"])
    out = tmp_path / "out"
    out.mkdir()
    process = start(*[argument.replace("IN", pipe).replace("OUT", str(out)) for argument in arguments])
    with open(pipe, "wb"):  # waits for the command to open it; it then waits for data
        os.killpg(process.pid, signal.SIGINT)
        stdout, stderr = process.communicate(timeout=120)
    assert (process.returncode, stdout, stderr.decode()) == (130, b"", "morvex-bullet: interrupted\n")
    assert os.listdir(str(out)) == []
    assert sorted(os.listdir(str(tmp_path))) == ["out", "pipe.json"]

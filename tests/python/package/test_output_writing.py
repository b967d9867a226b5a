"""Output is written whole or reported failed: standard output that takes part of a write, fills
up, is gone or was never open, with Python's buffering on and off."""
import fcntl
import json
import os
import resource
import subprocess
import sys
import termios
import time

import pytest

import _morvex_bullet_api as module
import morvex_bullet
from morvex_bullet import json_text
from morvex_bullet.summary import describe_scene
from scene_files import EXAMPLES, fixture_path, BUILD_DIR, PACKAGE_PARENT

STACK = [path for path in EXAMPLES if path.endswith("stack.json")][0]

# Where the kernel lets a file grow no further, and writes past it are cut short.
FILE_SIZE_LIMIT = 100


def command_line(arguments, unbuffered, **options):
    """`python3 -m morvex_bullet ARGUMENTS` with Python's standard output buffered or raw."""
    environment = {key: value for key, value in os.environ.items() if key != "PYTHONUNBUFFERED"}
    environment["PYTHONPATH"] = os.pathsep.join([BUILD_DIR, PACKAGE_PARENT])
    if unbuffered:
        environment["PYTHONUNBUFFERED"] = "1"
    return subprocess.Popen([sys.executable, "-m", "morvex_bullet"] + list(arguments), stdin=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, env=environment, **options)


def finished(process):
    _, errors = process.communicate(timeout=120)
    return process.returncode, errors.decode()


def limited_file_size():
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))


def run_into(sink, arguments, unbuffered, tmp_path):
    """Runs the command line with standard output going to sink, and its exit status and errors."""
    if sink == "a file that is full past its first bytes":
        with open(str(tmp_path / "output"), "wb") as output:
            return finished(command_line(arguments, unbuffered, stdout=output, preexec_fn=limited_file_size))
    if sink == "/dev/full":
        with open("/dev/full", "wb") as output:
            return finished(command_line(arguments, unbuffered, stdout=output))
    if sink == "a pipe whose reader has gone":
        reading, writing = os.pipe()
        os.close(reading)
        process = command_line(arguments, unbuffered, stdout=writing)
        os.close(writing)
        return finished(process)
    assert sink == "a closed descriptor"
    return finished(command_line(arguments, unbuffered, stdout=subprocess.DEVNULL, preexec_fn=lambda: os.close(1)))


SINKS = [("a file that is full past its first bytes", "File too large"), ("/dev/full", "No space left on device"),
         ("a pipe whose reader has gone", "Broken pipe"), ("a closed descriptor", "Bad file descriptor")]


@pytest.mark.parametrize("unbuffered", [False, True], ids=["buffered", "unbuffered"])
@pytest.mark.parametrize("sink, reason", SINKS)
@pytest.mark.parametrize("arguments", [
    ("to-bullet", STACK, "-o", "-"),
    ("to-json", fixture_path("one_box"), "-o", "-"),
    ("info", STACK),
], ids=["to-bullet", "to-json", "info"])
def test_standard_output_that_takes_not_all_is_one_line_and_a_failure(tmp_path, arguments, sink, reason, unbuffered):
    expected = "%s: cannot write <stdout>: %s\n" % (arguments[1], reason)
    assert run_into(sink, arguments, unbuffered, tmp_path) == (1, expected)


def large_scene(tmp_path, copies=40):
    """The stack example many times over: its Bullet data is larger than a pipe holds."""
    document = morvex_bullet.load(STACK)
    bodies = {"%s_%d" % (name, copy): body for copy in range(copies) for name, body in document["bodies"].items()}
    path = tmp_path / "large.json"
    path.write_text(json.dumps(dict(document, bodies=bodies)))
    return str(path)


def wait_until_full_or_exited(process, reading):
    capacity = fcntl.fcntl(reading, fcntl.F_GETPIPE_SZ)
    while process.poll() is None:
        held = fcntl.ioctl(reading, termios.FIONREAD, b"\0\0\0\0")
        if int.from_bytes(held, sys.byteorder) >= capacity:
            return
        time.sleep(0.01)


def large_bullet_file(tmp_path):
    path = tmp_path / "large.bullet"
    path.write_bytes(module.convert_from_json(morvex_bullet.load(large_scene(tmp_path))))
    return str(path)


@pytest.mark.parametrize("unbuffered", [False, True], ids=["buffered", "unbuffered"])
@pytest.mark.parametrize("command, source_of, expected_of", [
    ("to-bullet", large_scene, lambda source: module.convert_from_json(morvex_bullet.load(source))),
    ("to-json", large_bullet_file, lambda source: (json_text.dumps(morvex_bullet.load(source)) + "\n").encode()),
], ids=["to-bullet", "to-json"])
def test_a_non_blocking_pipe_that_fills_up_gets_every_byte(tmp_path, unbuffered, command, source_of, expected_of):
    """A full non-blocking pipe takes part of a write, then none until its reader reads."""
    source = source_of(tmp_path)
    expected = expected_of(source)
    reading, writing = os.pipe()
    assert len(expected) > fcntl.fcntl(reading, fcntl.F_GETPIPE_SZ)
    os.set_blocking(writing, False)
    process = command_line((command, source, "-o", "-"), unbuffered, stdout=writing)
    os.close(writing)
    wait_until_full_or_exited(process, reading)
    with open(reading, "rb") as pipe:
        received = pipe.read()
    assert finished(process) == (0, "")
    assert received == expected


@pytest.mark.parametrize("unbuffered", [False, True], ids=["buffered", "unbuffered"])
def test_info_writes_every_table(tmp_path, unbuffered):
    with open(str(tmp_path / "output"), "wb") as output:
        assert finished(command_line(("info", STACK, STACK), unbuffered, stdout=output)) == (0, "")
    table = "%s\n%s\n" % (STACK, describe_scene(morvex_bullet.load(STACK), os.path.getsize(STACK)))
    assert (tmp_path / "output").read_text() == table + "\n" + table


@pytest.mark.parametrize("old", [None, b"old contents"], ids=["new file", "over a file"])
def test_an_output_file_that_cannot_grow_leaves_no_part_of_itself(tmp_path, old):
    output = tmp_path / "out" / "stack.bullet"
    output.parent.mkdir()
    if old is not None:
        output.write_bytes(old)
    process = command_line(("to-bullet", "-f", STACK, "-o", str(output)), False, preexec_fn=limited_file_size)
    assert finished(process) == (1, "%s: cannot write %s: File too large\n" % (STACK, output))
    assert os.listdir(str(output.parent)) == ([] if old is None else ["stack.bullet"])
    if old is not None:
        assert output.read_bytes() == old


@pytest.mark.parametrize("unbuffered", [False, True], ids=["buffered", "unbuffered"])
def test_a_reader_that_stops_early_fails_the_conversion(tmp_path, unbuffered):
    """As `| head -c 1000` does, with more to come than the pipe holds."""
    source = large_scene(tmp_path)
    reading, writing = os.pipe()
    assert len(module.convert_from_json(morvex_bullet.load(source))) > fcntl.fcntl(reading, fcntl.F_GETPIPE_SZ) + 1000
    process = command_line(("to-bullet", source, "-o", "-"), unbuffered, stdout=writing)
    os.close(writing)
    with open(reading, "rb") as pipe:
        assert len(pipe.read(1000)) == 1000
    assert finished(process) == (1, "%s: cannot write <stdout>: Broken pipe\n" % source)

"""Standard output or error whose reader has gone, or that was closed at start: a batch still
converts every file, the run exits with 1 as it could not say all, and nothing is printed about
an ignored exception; --help ends quietly."""
import os
import shutil
import subprocess
import sys

import pytest

from conftest import BUILD_DIR, PACKAGE_PARENT
from scene_files import EXAMPLES

STACK = [path for path in EXAMPLES if path.endswith("stack.json")][0]
ENVIRONMENT = dict(os.environ, PYTHONPATH=os.pathsep.join([BUILD_DIR, PACKAGE_PARENT]))


def gone_reader():
    """The writing end of a pipe whose reading end is closed: every write fails with EPIPE."""
    reader, writer = os.pipe()
    os.close(reader)
    return writer


def run_with(arguments, **streams):
    process = subprocess.run([sys.executable, "-m", "morvex_bullet", *arguments], stdin=subprocess.DEVNULL,
                             env=ENVIRONMENT, timeout=120, **streams)
    for stream in streams.values():
        if isinstance(stream, int) and stream >= 0:
            os.close(stream)
    return process


def batch(tmp_path):
    inputs = []
    for index in range(10):
        path = tmp_path / ("scene%d.json" % index)
        shutil.copy(STACK, str(path))
        inputs.append(str(path))
    (tmp_path / "broken.json").write_text("{")
    return inputs + [str(tmp_path / "broken.json")]


# Standard error as the command finds it: a pipe whose reader has gone, or closed before the
# interpreter starts (sys.stderr is None then).
STANDARD_ERRORS = {
    "gone": lambda arguments: run_with(arguments, stdout=subprocess.PIPE, stderr=gone_reader()),
    "closed": lambda arguments: subprocess.run(
        [sys.executable, "-c", "import os, runpy, sys; sys.argv[1:] = %r; runpy.run_module('morvex_bullet', "
         "run_name='__main__')" % (arguments,)], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL, env=ENVIRONMENT, timeout=120, preexec_fn=lambda: os.close(2)),
}


@pytest.mark.parametrize("stderr", sorted(STANDARD_ERRORS))
def test_a_batch_converts_every_file_when_its_messages_cannot_be_written(tmp_path, stderr):
    process = STANDARD_ERRORS[stderr](["to-bullet", "-d", str(tmp_path / "out"), *batch(tmp_path)])
    assert (process.returncode, process.stdout) == (1, b"")
    assert sorted(os.listdir(str(tmp_path / "out"))) == ["scene%d.bullet" % index for index in range(10)]


def test_a_batch_that_says_nothing_succeeds_with_a_closed_standard_error(tmp_path):
    """Quiet on success: a lost standard error loses nothing, but the summary of a batch."""
    process = run_with(["to-bullet", str(STACK), "-o", str(tmp_path / "stack.bullet")], stderr=gone_reader())
    assert process.returncode == 0


@pytest.mark.parametrize("arguments", [["--help"], ["to-json", "--help"], ["--version"]])
def test_help_to_a_reader_that_has_gone_ends_quietly(arguments):
    process = run_with(arguments, stdout=gone_reader(), stderr=subprocess.PIPE)
    assert (process.returncode in (0, 1), process.stderr) == (True, b"")


def test_usage_errors_to_a_closed_standard_error_keep_their_status():
    process = run_with(["to-json"], stderr=gone_reader(), stdout=subprocess.PIPE)
    assert (process.returncode, process.stdout) == (2, b"")

"""The same bytes give the same document, or the same error, in every process: nothing of a run (heap
addresses, hash seeds) reaches the output, not even the names made up for unnamed records."""
import glob
import os
import subprocess
import sys

from conftest import BUILD_DIR

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
GROUPS = [os.path.join(BUILD_DIR, "tests", "fixtures", "*.bullet"),
          os.path.join(ROOT, "tests", "fixtures", "bullet-versions", "corpus", "*", "*", "*.bullet"),
          os.path.join(ROOT, "tests", "corpus", "*.bullet")]

# Writes one line per input file to the first argument: the repr of its document, or its exception's type
# and message.
CONVERT_EACH = """
import sys
import _morvex_bullet_api as module
with open(sys.argv[1], "w") as out:
    for path in sys.argv[2:]:
        with open(path, "rb") as source:
            data = source.read()
        try:
            out.write(repr(module.convert_to_json(data)) + "\\n")
        except Exception as error:
            out.write("%s %r\\n" % (type(error).__name__, str(error)))
"""


def outcomes(paths, out_path, hash_seed):
    environment = dict(os.environ, PYTHONPATH=BUILD_DIR, PYTHONHASHSEED=hash_seed)
    subprocess.run([sys.executable, "-c", CONVERT_EACH, str(out_path)] + paths, env=environment, check=True)
    with open(out_path) as source:
        lines = source.read().splitlines()
    assert len(lines) == len(paths)
    return lines


def test_every_file_converts_alike_in_two_processes(tmp_path):
    groups = [sorted(glob.glob(pattern)) for pattern in GROUPS]
    assert all(groups), GROUPS
    paths = [path for group in groups for path in group]
    first, second = outcomes(paths, tmp_path / "first", "1"), outcomes(paths, tmp_path / "second", "2")
    differing = [os.path.relpath(path, ROOT) for path, one, other in zip(paths, first, second) if one != other]
    assert differing == []

"""Where the package tests find scene files, and how they run the command line as a user would."""
import glob
import json
import os
import subprocess
import sys

from conftest import BUILD_DIR, PACKAGE_PARENT

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
EXAMPLES = sorted(glob.glob(os.path.join(SOURCE_DIR, "examples", "*.json")))
FIXTURE_DIR = os.path.join(BUILD_DIR, "tests", "fixtures")


def fixture_names(kind):
    """Names of the fixtures whose expected outcome is kind: "document" or "error"."""
    names = []
    for path in sorted(glob.glob(os.path.join(FIXTURE_DIR, "*.expected.json"))):
        with open(path) as source:
            if kind in json.load(source):
                names.append(os.path.basename(path)[:-len(".expected.json")])
    return names


def fixture_path(name):
    return os.path.join(FIXTURE_DIR, name + ".bullet")


def run(*arguments, stdin=b"", cwd=None):
    """Runs `python3 -m morvex_bullet ARGUMENTS` with the build tree on the path."""
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([BUILD_DIR, PACKAGE_PARENT]))
    return subprocess.run([sys.executable, "-m", "morvex_bullet"] + list(arguments), input=stdin,
                          capture_output=True, cwd=cwd, env=environment, timeout=120)

"""Written files as Bullet's own btBulletWorldImporter loads and steps them: gravity falls along the
scene's up axis, whichever it is."""
import copy
import os
import subprocess

import pytest

import morvex_bullet
from conftest import BUILD_DIR
from scene_files import SOURCE_DIR

STEPPED_WORLD = os.path.join(BUILD_DIR, "tests", "cpp", "stepped_world")
STACK = os.path.join(SOURCE_DIR, "examples", "stack.json")


def cycled(document, turns):
    """The document turned about the diagonal so that world X, Y, Z take the roles of Z, X, Y (once
    per turn), its coordinate system with them: a rotation, so every shape stays as it was."""
    document = copy.deepcopy(document)
    for _ in range(turns):
        document["coordinate_system"] = document["coordinate_system"][2:] + document["coordinate_system"][:2]
        for body in document["bodies"].values():
            transform = body["transform"]
            transform["translation"] = turned(transform["translation"])
            transform["basis"] = [turned(row) for row in transform["basis"]]
    return document


def turned(vector):
    return [vector[2], vector[0], vector[1]]


def stepped(document, path, seconds):
    """Gravity, and each body's position and the low corner of its bounding box after `seconds` in
    Bullet, the file loaded as written."""
    morvex_bullet.save(document, path)
    result = subprocess.run([STEPPED_WORLD, path, str(seconds)], capture_output=True, text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    lines = [line.split() for line in result.stdout.splitlines()]
    return {line[0]: [float(value) for value in line[1:]] for line in lines}


@pytest.mark.parametrize("turns, up", [(0, 2), (1, 0), (2, 1)], ids=["z up", "x up", "y up"])
def test_the_stack_settles_on_its_ground_along_its_up_axis(tmp_path, turns, up):
    document = cycled(morvex_bullet.load(STACK), turns)
    assert document["coordinate_system"].index("up") == up
    positions = stepped(document, str(tmp_path / "stack.bullet"), 3)
    assert positions.pop("gravity") == [-10.0 if axis == up else 0.0 for axis in range(3)]
    ground_top = document["bodies"]["ground"]["transform"]["translation"][up] + 0.25
    assert sorted(positions) == sorted(document["bodies"])
    for name, body in document["bodies"].items():
        if body["type"] == "static":
            continue
        start, end, low = body["transform"]["translation"], positions[name][:3], positions[name][3:]
        # Resting contact leaves a shape's collision margin (0.04) inside the ground.
        assert low[up] > ground_top - 0.05, name
        assert end[up] < start[up] + 0.1, name
        for axis in range(3):
            if axis != up:
                assert abs(end[axis] - start[axis]) < 1.0, name

"""Every constraint kind through glTF: joints of limits and drives that a client reads, the
exact constraint back from this writer's extras, the most specific kind a joint without them
makes, and a warning of what a joint cannot say."""
import copy
import json
import math
import os
import subprocess
import sys
import warnings

import pytest

import gltf_files
import morvex_bullet
from conftest import BUILD_DIR, PACKAGE_PARENT
from morvex_bullet import _core

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gltf_clients"))

import joint_scenes  # noqa: E402
from engine_scenes import COORDINATE_SYSTEMS  # noqa: E402

CASES = [pytest.param(system, name, id="%s, %s" % (name, system_name))
         for system_name, system in COORDINATE_SYSTEMS.items() for name in joint_scenes.CONSTRAINTS]


def one_joint(system, name):
    return joint_scenes.scene(system, {name: copy.deepcopy(joint_scenes.CONSTRAINTS[name])})


def gltf_json(document):
    # What a joint cannot say is the concern of the warnings' own tests.
    return json.loads(_core.convert_to_gltf(document, False, warnings=[]))


def writer_warnings(document):
    """The lines the writer gives the list it is handed, and what it warns of beside them."""
    lines = []
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        _core.convert_to_gltf(document, warnings=lines)
    assert caught == []
    return lines


def imported(asset):
    document, report = _core.convert_from_gltf(json.dumps(asset).encode())
    assert report == {}
    return document


def without_extras(asset):
    for node in asset["nodes"]:
        node.get("extras", {}).get("morvex", {}).pop("constraint", None)
    return asset


def joint_descriptions(asset):
    return asset["extensions"]["KHR_physics_rigid_bodies"]["physicsJoints"]


@pytest.mark.parametrize("system, name", CASES)
def test_each_kind_reads_back_as_the_document_that_wrote_it(system, name):
    document = one_joint(system, name)
    assert imported(gltf_json(document)) == document


@pytest.mark.parametrize("name", joint_scenes.all_scenes())
def test_every_kind_together_reads_back_in_its_order(name):
    document = joint_scenes.all_scenes()[name]
    back = imported(gltf_json(document))
    assert back == document
    assert list(back["constraints"]) == list(document["constraints"])


# The kind each joint makes without this writer's extras: Bullet's most specific one that holds
# its limits and drives exactly; a 6dof spring's springs are a 6dof spring 2's, a gear is free.
KINDS = {"hinge": "hinge", "hinge to the world": "hinge", "free hinge": "hinge", "point to point": "point2point",
         "rope": "point2point", "slider": "slider", "rail": "slider", "cone twist": "cone_twist",
         "uneven cone": "cone_twist", "6dof": "6dof", "6dof to the world": "6dof", "6dof spring": "6dof_spring2",
         "6dof spring 2": "6dof_spring2", "fixed": "fixed", "gear": "6dof"}


def close(a, b):
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(close(a[key], b[key]) for key in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(close(x, y) for x, y in zip(a, b))
    if isinstance(a, float):
        return math.isclose(a, b, rel_tol=1e-6, abs_tol=1e-6)
    return a == b


@pytest.mark.parametrize("system, name", CASES)
def test_a_joint_without_extras_is_the_kind_it_makes_and_writes_the_same_joint(system, name):
    written = gltf_json(one_joint(system, name))
    back = imported(without_extras(copy.deepcopy(written)))
    constraint = back["constraints"][name]
    assert constraint.get("type", "6dof") == KINDS[name]
    assert ("body_a_name" in constraint, "body_b_name" in constraint) == (
        "body_a_name" in joint_scenes.CONSTRAINTS[name], "body_b_name" in joint_scenes.CONSTRAINTS[name])
    again = gltf_json(back)
    assert close(joint_descriptions(again), joint_descriptions(written))


def test_a_hinge_measured_from_either_frame_holds_the_same_range():
    # The world-attached hinge measures its angle from frame A: glTF's -0.2 to -1.2 rad of the
    # connected node are Bullet's 0.2 to 1.2 measured from frame B.
    written = gltf_json(one_joint(COORDINATE_SYSTEMS["y-up"], "hinge to the world"))
    assert joint_descriptions(written)[0]["limits"][2] == {
        "angularAxes": [2], "min": joint_scenes.f32(-1.2), "max": joint_scenes.f32(-0.2)}
    constraint = imported(without_extras(written))["constraints"]["hinge to the world"]
    assert (constraint["lower_limit"], constraint["upper_limit"]) == (
        joint_scenes.degrees(0.2), joint_scenes.degrees(1.2))


def test_a_motor_is_a_drive_of_the_worlds_time_step():
    document = one_joint(COORDINATE_SYSTEMS["y-up"], "hinge")
    document["world"] = {"solver": {"time_step": 0.01}}
    drives = joint_descriptions(gltf_json(document))[0]["drives"]
    # Bullet's impulse of 2 in a step of 0.01 s is a force of 200; the motor reaches its target
    # velocity in one step, an acceleration of (target - current) / step.
    assert drives == [{"type": "angular", "mode": "acceleration", "axis": 2, "maxForce": 2.0 / joint_scenes.f32(0.01),
                       "velocityTarget": -1.5, "damping": 1.0 / joint_scenes.f32(0.01)}]


# What glTF's joints cannot say of the scene's constraints, which only the extras keep.
UNSAID = [
    "Constraint hinge: glTF's joints do not say its limit softness, bias and relaxation factors; its extras keep them",
    "Constraint free hinge: glTF's joints do not say its disabled state; its extras keep them",
    "Constraint point to point: glTF's joints do not say its breaking impulse threshold; its extras keep them",
    "Constraint rope: glTF's joints do not say its solver iterations; its extras keep them",
    "Constraint uneven cone: glTF's joints do not say its unequal swing spans (the cone is the smaller) or limit "
    "softness, bias and relaxation factors and damping; its extras keep them",
    "Constraint 6dof spring: glTF's joints do not say its spring damping (a factor of Bullet's, not a damping); its "
    "extras keep them",
    "Constraint 6dof spring 2: glTF's joints do not say its breaking impulse threshold or stop and motor ERP and CFM; "
    "its extras keep them",
    "Constraint fixed: glTF's joints do not say its disabled state; its extras keep them",
    "Constraint gear: glTF's joints do not say its gearing (the extension has no gear: a joint without limits); its "
    "extras keep them",
]


def test_to_gltf_warns_of_what_joints_cannot_say():
    document = joint_scenes.all_scenes()["joint kinds, y-up"]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        morvex_bullet.to_gltf(document)
    assert [(warning.category, str(warning.message)) for warning in caught] == [
        (morvex_bullet.DocumentWarning, line) for line in UNSAID]
    assert writer_warnings(document) == UNSAID
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        _core.convert_to_gltf(document)
    assert [(warning.category, str(warning.message)) for warning in caught] == [
        (UserWarning, line) for line in UNSAID]


def test_euler_limits_of_more_than_one_axis_are_said():
    document = one_joint(COORDINATE_SYSTEMS["y-up"], "6dof")
    document["constraints"]["6dof"]["angular_limits"]["upper"][0] = joint_scenes.degrees(0.1)
    assert writer_warnings(document) == [
        "Constraint 6dof: glTF's joints do not say its Euler-angle limits on more than one axis; its extras keep them"]


def test_to_gltf_on_the_command_line_warns_and_writes(tmp_path):
    document = joint_scenes.all_scenes()["joint kinds, z-up"]
    source = tmp_path / "joints.json"
    source.write_text(json.dumps(document))
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([BUILD_DIR, PACKAGE_PARENT]))
    result = subprocess.run([sys.executable, "-m", "morvex_bullet", "to-gltf", str(source)], capture_output=True,
                            env=environment, timeout=120)
    assert (result.returncode, result.stdout) == (0, b"")
    assert result.stderr.decode().splitlines() == ["%s: warning: %s" % (source, line) for line in UNSAID]
    assert morvex_bullet.from_gltf((tmp_path / "joints.glb").read_bytes()) == document


def test_infinite_thresholds_and_a_hinges_unset_motor_of_bullets_files_come_back():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "bullet-versions", "corpus",
                        "2.80", "double-64", "hinge.bullet")
    with open(path, "rb") as file:
        document = morvex_bullet.to_json(file.read())
    hinge = document["constraints"]["hinge"]
    assert (hinge["breaking_impulse_threshold"], hinge["motor_target_velocity"], hinge["max_motor_impulse"]) == (
        math.inf, math.inf, math.inf)
    assert imported(gltf_json(document))["constraints"] == document["constraints"]


def test_a_kind_of_a_world_space_frame_reads_back_so():
    document = one_joint(COORDINATE_SYSTEMS["z-up"], "hinge")
    hinge = document["constraints"]["hinge"]
    del hinge["frame_in_a"], hinge["frame_in_b"]
    hinge["transform"] = joint_scenes.placed(0.6, 2.1, 0.1, joint_scenes.QUARTER_TURN)
    written = gltf_json(document)
    assert imported(written) == document
    # Moved 0.25 along glTF's x (the scene's x) in a viewer, the joint's node gives its frame in
    # body a, which is at the origin's turn; the rest of the hinge is still the extras'.
    joint_node = next(node for node in written["nodes"] if node["name"] == "hinge" and "extras" in node)
    joint_node["translation"][0] += 0.25
    back = imported(written)["constraints"]["hinge"]
    assert "transform" not in back
    assert back["frame_in_a"]["translation"] == pytest.approx([0.85, 0.1, 0.1], abs=1e-6)
    assert back["limit_softness"] == hinge["limit_softness"]


def test_what_changed_of_a_joint_is_said_apart_from_what_is_left_out():
    gltf, (expected, _) = gltf_files.written(gltf_files.blender_ragdoll)
    data = gltf_files.glb(gltf.finished(None), bytes(gltf.data))
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        assert morvex_bullet.from_gltf(data) == expected
    assert [(warning.category, str(warning.message)) for warning in caught] == [(
        morvex_bullet.LeftOutWarning,
        "changed: joints with cone limits, now 6dof_spring2 with per-axis angle limits 1 (Hip)")]

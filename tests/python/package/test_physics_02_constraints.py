"""physics-02 constraints of every kind Bullet's serializer writes, in Bullet's own terms:
written with Bullet's constructors and setters and read back as the same document, one side
possibly the world; a side Bullet's importer cannot rebuild with one body is refused."""
import os
import struct

import pytest

import _morvex_bullet_api as module
from morvex_bullet import _core
import morvex_bullet
from conftest import BUILD_DIR
from morvex_bullet.validation import check

PHYSICS_02 = "http://morvex.example/schemas/physics-02.json"
DEGREES_PER_RADIAN = 57.29577951308232


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def degrees(radians):
    """The degrees of a 32-bit angle, as the reader gives them."""
    return f32(radians) * DEGREES_PER_RADIAN


def placed(x, y, z, basis=((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))):
    return {"translation": [f32(x), f32(y), f32(z)], "basis": [list(axis) for axis in basis]}


QUARTER_TURN = ((0.0, 1.0, 0.0), (-1.0, 0.0, 0.0), (0.0, 0.0, 1.0))


def box(x, y, z):
    return {"type": "dynamic", "mass": 1.0, "friction": 0.5, "restitution": 0.0, "transform": placed(x, y, z),
            "shape": {"type": "box", "extents": [0.5, 0.5, 0.5]}}


def joints():
    """One constraint of each kind with values that are not Bullet's defaults, frames that do not
    meet, and the world on each side the importer rebuilds."""
    return {
        "door": {"type": "hinge", "body_a_name": "a", "body_b_name": "b",
                 "frame_in_a": placed(0.5, 0.1, 0.0, QUARTER_TURN), "frame_in_b": placed(-0.45, 0.0, 0.05),
                 "disable_collisions": False, "breaking_impulse_threshold": 50.0,
                 "lower_limit": degrees(-1.97028601), "upper_limit": degrees(-0.703920603),
                 "limit_softness": f32(0.8), "bias_factor": f32(0.25), "relaxation_factor": f32(0.9),
                 "enable_angular_motor": True, "motor_target_velocity": 1.5, "max_motor_impulse": 2.0,
                 "use_reference_frame_a": True, "debug_draw_size": f32(0.4), "user_constraint_type": 7,
                 "user_constraint_id": 42, "needs_feedback": True, "applied_impulse": 3.25},
        "wheel": {"type": "hinge", "body_a_name": "c", "frame_in_a": placed(0.0, 0.3, 0.0),
                  "frame_in_b": placed(-1.2, 3.3, 0.1), "angular_only": True, "enabled": False},
        "ball": {"type": "point2point", "body_a_name": "a", "body_b_name": "c",
                 "pivot_in_a": [f32(-0.4), f32(0.2), f32(0.1)], "pivot_in_b": [f32(0.35), f32(-0.25), 0.0]},
        "rope": {"type": "point2point", "body_a_name": "b", "pivot_in_a": [0.0, 0.5, 0.0],
                 "pivot_in_b": [f32(1.1), f32(2.8), 0.0], "solver_iterations": 30},
        "drawer": {"type": "slider", "body_a_name": "b", "body_b_name": "c", "frame_in_a": placed(0.0, 0.2, 0.0),
                   "frame_in_b": placed(0.1, -0.2, 0.0, QUARTER_TURN), "linear_lower_limit": -0.5,
                   "linear_upper_limit": f32(0.6), "angular_lower_limit": degrees(-0.2),
                   "angular_upper_limit": degrees(0.35), "use_linear_reference_frame_a": False,
                   "use_offset_for_constraint_frame": False},
        "rail": {"type": "slider", "body_b_name": "c", "frame_in_a": placed(-1.2, 3.0, 0.3),
                 "frame_in_b": placed(0.0, 0.0, 0.2), "linear_lower_limit": -1.0, "linear_upper_limit": 1.0},
        "shoulder": {"type": "cone_twist", "body_a_name": "a", "body_b_name": "b",
                     "frame_in_a": placed(0.0, 0.3, 0.0), "frame_in_b": placed(0.1, -0.3, 0.0),
                     "swing_span1": degrees(0.5), "swing_span2": degrees(0.35), "twist_span": degrees(0.25),
                     "limit_softness": f32(0.7), "bias_factor": f32(0.2), "relaxation_factor": f32(0.8),
                     "damping": f32(0.05)},
        "neck": {"type": "cone_twist", "body_a_name": "c", "frame_in_a": placed(0.0, 0.3, 0.0),
                 "frame_in_b": placed(-1.2, 3.3, 0.1), "swing_span1": degrees(0.4), "swing_span2": degrees(0.4),
                 "twist_span": degrees(0.1)},
        "weld": {"body_a_name": "b", "body_b_name": "c", "frame_in_a": placed(-0.5, 0.1, 0.0),
                 "frame_in_b": placed(0.6, 0.0, 0.1, QUARTER_TURN),
                 "linear_limits": {"upper": [f32(0.1), 0.0, f32(0.3)], "lower": [f32(-0.1), 0.0, f32(-0.2)]},
                 "angular_limits": {"upper": [degrees(0.5), degrees(0.3), degrees(0.1)],
                                    "lower": [degrees(-0.5), degrees(-0.25), 0.0]},
                 "breaking_impulse_threshold": 12.5, "use_offset_for_constraint_frame": False},
        "springs": {"type": "6dof_spring", "body_a_name": "a", "body_b_name": "c",
                    "frame_in_a": placed(0.0, 0.5, 0.0), "frame_in_b": placed(0.0, -0.4, 0.1, QUARTER_TURN),
                    "linear_limits": {"upper": [f32(0.3), -1.0, 0.0], "lower": [f32(-0.3), 1.0, 0.0]},
                    "angular_limits": {"upper": [0.0, degrees(0.2), 0.0], "lower": [0.0, degrees(-0.2), 0.0]},
                    "linear_spring_enabled": [True, False, True], "angular_spring_enabled": [False, True, False],
                    "linear_equilibrium_point": [f32(0.05), 0.0, 0.0],
                    "angular_equilibrium_point": [0.0, degrees(0.15), 0.0],
                    "linear_spring_stiffness": [35.0, 0.0, 37.0], "angular_spring_stiffness": [0.0, 40.0, 0.0],
                    "linear_spring_damping": [0.0, 1.0, 0.5], "angular_spring_damping": [1.0, 1.25, 1.0]},
        "glue": {"type": "6dof_spring2", "body_a_name": "b", "body_b_name": "c",
                 "frame_in_a": placed(0.2, 0.4, 0.0), "frame_in_b": placed(-0.2, -0.1, 0.0),
                 "linear_limits": {"upper": [f32(0.2), -1.0, 0.0], "lower": [f32(-0.2), 1.0, 0.0]},
                 "angular_limits": {"upper": [degrees(0.6), 0.0, degrees(-1.0)],
                                    "lower": [degrees(-0.4), 0.0, degrees(1.0)]},
                 "breaking_impulse_threshold": 4.5, "rotate_order": 4,
                 "linear_bounce": [f32(0.1), 0.0, 0.0], "angular_stop_erp": [f32(0.3), f32(0.3), f32(0.3)],
                 "linear_stop_cfm": [0.0, f32(0.001), 0.0], "angular_motor_erp": [f32(0.8), f32(0.9), f32(0.9)],
                 "linear_motor_cfm": [0.0, 0.0, f32(0.002)], "linear_enable_motor": [True, False, False],
                 "angular_enable_motor": [False, True, False], "linear_target_velocity": [0.75, 0.0, 0.0],
                 "angular_target_velocity": [0.0, -0.5, 0.0], "linear_max_motor_force": [12.0, 0.0, 0.0],
                 "angular_max_motor_force": [6.0, 3.0, 6.0], "angular_servo_motor": [False, True, False],
                 "linear_servo_target": [f32(0.1), 0.0, 0.0], "angular_servo_target": [0.0, degrees(0.2), 0.0],
                 "linear_enable_spring": [False, True, False], "angular_enable_spring": [False, False, True],
                 "linear_spring_stiffness": [0.0, 80.0, 0.0], "angular_spring_stiffness": [0.0, 0.0, 15.0],
                 "angular_spring_stiffness_limited": [False, False, True],
                 "linear_spring_damping": [0.0, 2.5, 0.0], "linear_spring_damping_limited": [False, True, False],
                 "linear_equilibrium_point": [0.0, f32(0.1), 0.0],
                 "angular_equilibrium_point": [0.0, 0.0, degrees(-0.3)]},
        "bolt": {"type": "fixed", "body_a_name": "a", "body_b_name": "b", "frame_in_a": placed(0.3, 0.8, -0.6),
                 "frame_in_b": placed(0.1, -0.9, 0.6, QUARTER_TURN), "enabled": False},
        "gears": {"type": "gear", "body_a_name": "a", "body_b_name": "c", "axis_in_a": [0.0, 0.0, 1.0],
                  "axis_in_b": [0.0, 1.0, 0.0], "ratio": 2.5, "disable_collisions": False},
        "anchor": {"body_b_name": "a", "frame_in_a": placed(0.0, 2.4, 0.0), "frame_in_b": placed(0.0, 0.4, 0.0),
                   "linear_limits": {"upper": [2.0, 2.0, 2.0], "lower": [-2.0, -2.0, -2.0]},
                   "angular_limits": {"upper": [0.0, 0.0, 0.0], "lower": [degrees(-1.0), 0.0, 0.0]},
                   "use_linear_reference_frame_a": False},
    }


def document(constraints):
    return {"$schema": PHYSICS_02, "bodies": {"a": box(0, 2, 0), "b": box(1.1, 2.3, 0.2), "c": box(-1.2, 3, 0.1)},
            "constraints": constraints}


def test_every_kind_reads_back_as_the_document_that_wrote_it():
    written = document(joints())
    assert check(written) == ([], [])
    back, report = _core.convert_to_json_with_report(morvex_bullet.to_bullet(written), schema="physics-02")
    assert report == {}
    assert back["constraints"] == written["constraints"]
    assert list(back["constraints"]) == list(written["constraints"])


def test_a_physics_01_constraint_keeps_its_bytes_under_physics_02():
    plain = {"body_a_name": "a", "body_b_name": "b", "transform": placed(0.5, 2.0, 0.0),
             "linear_limits": {"upper": [0.0, 0.0, 0.0], "lower": [0.0, 0.0, 0.0]},
             "angular_limits": {"upper": [45.0, 0.0, 0.0], "lower": [-30.0, 0.0, 0.0]}}
    physics_01 = dict(document({"j": plain}))
    del physics_01["$schema"]
    assert morvex_bullet.to_bullet(document({"j": plain})) == module.convert_from_json(physics_01)


@pytest.mark.parametrize("constraint, message", [
    ({"type": "hinge", "body_b_name": "a"},
     "Constraint j: a hinge constraint is attached to the world by leaving out body_b_name, not body_a_name"),
    ({"type": "cone_twist", "body_b_name": "a"},
     "Constraint j: a cone_twist constraint is attached to the world by leaving out body_b_name, not body_a_name"),
    ({"body_a_name": "a"},
     "Constraint j: a 6dof constraint is attached to the world by leaving out body_a_name, not body_b_name"),
    ({"type": "slider", "body_a_name": "a"},
     "Constraint j: a slider constraint is attached to the world by leaving out body_a_name, not body_b_name"),
    ({"type": "hinge"}, "Constraint j: has neither body_a_name nor body_b_name"),
    ({"type": "fixed", "body_a_name": "a"},
     "Constraint j: a fixed constraint needs both bodies, as Bullet's importer rebuilds none attached to the world"),
    ({"type": "6dof_spring2", "body_a_name": "a", "body_b_name": "b", "rotate_order": 6},
     "Constraint j: rotate_order 6 is none of Bullet's 0 (xyz) to 5 (zyx)"),
])
def test_the_world_on_a_side_the_importer_does_not_rebuild_is_refused(constraint, message):
    constraint = dict(constraint, frame_in_a=placed(0, 0, 0), frame_in_b=placed(0, 0, 0))
    with pytest.raises(ValueError) as raised:
        morvex_bullet.to_bullet(document({"j": constraint}))
    assert str(raised.value) == message


def test_a_gears_axes_have_no_default_and_are_always_written():
    """Bullet's gear takes both axes and its record always holds them: a document gives them, and
    reading gives them back even where they are zero vectors."""
    gear = {"type": "gear", "body_a_name": "a", "body_b_name": "b", "axis_in_a": [0.0, 0.0, 1.0]}
    with pytest.raises(ValueError) as raised:
        morvex_bullet.to_bullet(document({"j": gear}))
    assert str(raised.value) == "/constraints/j: Required element 'axis_in_b' not found"
    gear["axis_in_a"] = gear["axis_in_b"] = [0.0, 0.0, 0.0]
    back, _ = _core.convert_to_json_with_report(morvex_bullet.to_bullet(document({"j": gear})), schema="physics-02")
    assert back["constraints"]["j"] == gear


def test_an_unknown_kind_is_named_by_the_reader():
    with pytest.raises(ValueError) as raised:
        module.convert_from_json(document({"j": {"type": "rope", "body_a_name": "a", "body_b_name": "b"}}))
    assert str(raised.value) == "/constraints/j/type: Unknown enum value 'rope'"


def test_gltf_refuses_a_kind_it_has_no_form_for_instead_of_locking_it():
    hinge = joints()["door"]
    with pytest.raises(ValueError) as raised:
        morvex_bullet.to_gltf(document({"door": hinge}))
    assert str(raised.value) == "Constraint door: a hinge constraint has no glTF form yet"


FIXTURE_DIR = os.path.join(BUILD_DIR, "tests", "fixtures")


def fixture(name):
    with open(os.path.join(FIXTURE_DIR, name + ".bullet"), "rb") as source:
        return source.read()


@pytest.mark.parametrize("name", ["every_constraint_kind", "hinge", "six_dof_spring", "six_dof_one_body",
                                  "six_dof_frames"])
@pytest.mark.parametrize("layout", ["_big_endian", "_4_byte_pointers", "_big_endian_4_byte_pointers"])
def test_every_layout_reads_as_the_native_one(name, layout):
    native, _ = _core.convert_to_json_with_report(fixture(name), schema="physics-02")
    rewritten, report = _core.convert_to_json_with_report(fixture(name + layout), schema="physics-02")
    assert report == {}
    assert rewritten == native


def test_the_kinds_physics_01_refuses_read_as_themselves():
    hinge, _ = _core.convert_to_json_with_report(fixture("hinge"), schema="physics-02")
    assert hinge["constraints"]["hinge"]["type"] == "hinge"
    springs, _ = _core.convert_to_json_with_report(fixture("six_dof_spring"), schema="physics-02")
    assert [joint.get("type", "6dof") for joint in springs["constraints"].values()] == ["6dof", "6dof_spring"]
    tether, _ = _core.convert_to_json_with_report(fixture("six_dof_one_body"), schema="physics-02")
    assert "body_a_name" not in tether["constraints"]["tether"]
    assert tether["constraints"]["tether"]["body_b_name"] == "hanging"
    with pytest.raises(ValueError) as raised:
        module.convert_to_json(fixture("hinge"))
    assert str(raised.value) == "Constraint hinge (#0) is not 6dof, but we only support those"


def test_bullets_own_file_of_every_kind_survives_the_document():
    """Bullet's serializer wrote one constraint of each kind; the document read from it builds a
    file that reads back as the same document, in the same order."""
    data = fixture("every_constraint_kind")
    document, report = _core.convert_to_json_with_report(data, schema="physics-02")
    assert report == {}
    constraints = document["constraints"]
    assert [joint.get("type", "6dof") for joint in constraints.values()] == [
        "hinge", "hinge", "point2point", "slider", "cone_twist", "6dof_spring", "6dof_spring2", "fixed", "gear",
        "6dof"]
    assert "body_b_name" not in constraints["wheel"] and constraints["wheel"]["enabled"] is False
    assert "body_a_name" not in constraints["tether"]
    assert constraints["cone"]["solver_iterations"] == 20
    assert constraints["spring2"]["rotate_order"] == 4
    assert check(document) == ([], [])
    again, _ = _core.convert_to_json_with_report(morvex_bullet.to_bullet(document), schema="physics-02")
    assert again == document


def test_preview_draws_every_kind(tmp_path):
    from morvex_bullet.preview import render_preview
    render_preview(document(joints()), str(tmp_path / "joints.png"))
    assert (tmp_path / "joints.png").read_bytes().startswith(b"\x89PNG\r\n\x1a\n")


@pytest.mark.parametrize("joint, key, value, path", [
    ("door", "lower_limit", float("nan"), "/constraints/door/lower_limit"),
    ("door", "breaking_impulse_threshold", float("-inf"), "/constraints/door/breaking_impulse_threshold"),
    ("door", "frame_in_b", placed(0.0, float("nan"), 0.0), "/constraints/door/frame_in_b/translation/1"),
    ("ball", "pivot_in_b", [0.0, 0.0, 1e39], "/constraints/ball/pivot_in_b/2"),
    ("door", "applied_impulse", float("inf"), "/constraints/door/applied_impulse"),
])
def test_numbers_that_are_not_finite_are_refused_at_their_path(joint, key, value, path):
    constraints = joints()
    constraints[joint][key] = value
    with pytest.raises(ValueError) as raised:
        module.convert_from_json(document(constraints))
    assert str(raised.value) == path + ": not a finite number"


def test_an_unbreakable_constraints_threshold_may_be_infinite():
    constraints = joints()
    constraints["door"]["breaking_impulse_threshold"] = float("inf")
    back, _ = _core.convert_to_json_with_report(module.convert_from_json(document(constraints)), schema="physics-02")
    assert back["constraints"]["door"]["breaking_impulse_threshold"] == float("inf")


VERSIONS_CORPUS = os.path.join(os.path.dirname(__file__), "..", "..", "fixtures", "bullet-versions", "corpus")


@pytest.mark.parametrize("version, draw_size", [
    ("2.76", f32(0.3)), ("2.80", f32(0.3)), ("2.82", f32(0.3)), ("2.85", f32(0.3)), ("2.89", None), ("3.25", None)])
def test_the_debug_draw_size_of_bullets_releases_is_kept(version, draw_size):
    """Bullet's constraints were drawn at 0.3 by default before 2.89, at 0.05 since: each file holds
    its release's default, which the document keeps (0.05 is left out)."""
    with open(os.path.join(VERSIONS_CORPUS, version, "float-64", "hinge.bullet"), "rb") as source:
        data = source.read()
    document, _ = _core.convert_to_json_with_report(data, schema="physics-02")
    assert document["constraints"]["hinge"].get("debug_draw_size") == draw_size
    again, _ = _core.convert_to_json_with_report(morvex_bullet.to_bullet(document), schema="physics-02")
    assert again["constraints"] == document["constraints"]

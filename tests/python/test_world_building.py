"""Building the Bullet world in convert_from_json: the checks on bodies and constraints, with their exact
ValueErrors, and what a successful call returns."""
import pytest

import _morvex_bullet_api as module
from documents import DEFAULT_FOOTER, SCHEMA_URL, body, constraint

SPHERE = {"type": "sphere", "radius": 1.0}
BOX = {"type": "box", "extents": [1.0, 1.0, 1.0]}
SQUARE = [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 0.0, 1.0], [1.0, 0.0, 1.0]]


def mesh(indices, vertices=SQUARE):
    return {"type": "mesh", "indices": indices, "vertices": vertices}


def scene(bodies, constraints=None):
    return {"bodies": bodies, "constraints": constraints or {}}


def assert_build_fails(document, text):
    with pytest.raises(Exception) as raised:
        module.convert_from_json(document)
    assert type(raised.value) is ValueError
    assert str(raised.value) == text
    assert raised.value.__context__ is None


@pytest.mark.parametrize("document, text", [
    (scene({"floor": body(SPHERE, "static", 0.5)}),
     "Rigid body floor is static, but has non-zero mass 0.500000, mass"),
    (scene({"floor": body(SPHERE, "static", -2.0)}),
     "Rigid body floor is static, but has non-zero mass -2.000000, mass"),
    (scene({"crate": body(BOX, "dynamic", 0.0)}), "Rigid body crate is dynamic, but has zero mass"),
    (scene({"crate": body(BOX, "dynamic", -0.0)}), "Rigid body crate is dynamic, but has zero mass"),
    (scene({"crate": body(BOX, "dynamic", float("nan"))}), "/bodies/crate/mass: not a finite number"),
    (scene({"floor": body(SPHERE, "static", float("inf"))}), "/bodies/floor/mass: not a finite number"),
    (scene({"crate": body(mesh([0, 1, 2]), "dynamic", 0.0)}), "Rigid body crate is dynamic, but has zero mass"),
    (scene({"crate": body(BOX, "dynamic", -1.0)}), "Rigid body crate is dynamic, but has negative mass -1.000000"),
    (scene({"pad": body(mesh([0, 1, 2]), "kinematic", 0.0)}),
     "Rigid body pad has mesh collision shape, but is not static"),
    (scene({"pad": body(mesh([0, 1, 2]), "dynamic", 1.0)}),
     "Rigid body pad has mesh collision shape, but is not static"),
    (scene({"": body(SPHERE)}), "Rigid body with an empty name is not supported"),
    (scene({"floor": body(mesh([]), "static", 0.0)}), "Rigid body floor has mesh collision shape without triangles"),
    (scene({"floor": body(mesh([0, 1]), "static", 0.0)}),
     "Rigid body floor has mesh collision shape without triangles"),
    (scene({"floor": body(mesh([0, 1, 2, 2, 9, 4]), "static", 0.0)}),
     "Rigid body floor has mesh index 9, but only 4 vertices"),
    (scene({"floor": body(mesh([0, 1, 4294967295]), "static", 0.0)}),
     "Rigid body floor has mesh index 4294967295, but only 4 vertices"),
    (scene({"floor": body(mesh([0, 1, 2], vertices=[]), "static", 0.0)}),
     "Rigid body floor has mesh index 0, but only 0 vertices"),
    (scene({"a": body(SPHERE)}, {"hinge": constraint("a", "nowhere")}), "Constraint hinge: unknown body 'nowhere'"),
    (scene({"a": body(SPHERE)}, {"hinge": constraint("first", "second")}), "Constraint hinge: unknown body 'first'"),
    (scene({"a": body(SPHERE)}, {"hinge": constraint("", "a")}), "Constraint hinge: unknown body ''"),
    (scene({"a": body(SPHERE)}, {"": constraint("a", "a")}), "Constraint with an empty name is not supported"),
], ids=lambda value: value if isinstance(value, str) else None)
def test_build_failure(document, text):
    assert_build_fails(document, text)


def test_smallest_faulty_name_is_reported_and_bodies_come_before_constraints():
    document = scene({"b": body(BOX, "dynamic", 0.0), "a": body(SPHERE, "static", 1.0), "c": body(SPHERE)},
                     {"0": constraint("c", "nowhere")})
    assert_build_fails(document, "Rigid body a is static, but has non-zero mass 1.000000, mass")


@pytest.mark.parametrize("document", [
    pytest.param(scene({"floor": body(SPHERE, "static", -0.0)}), id="static-minus-zero"),
    pytest.param(scene({"lift": body(SPHERE, "kinematic", 0.0)}), id="kinematic-zero-mass"),
    pytest.param(scene({"floor": body(mesh([0, 1, 2, 3, 9]), "static", 0.0)}), id="unused-index-past-last-triangle"),
    pytest.param(scene({"floor": body({"type": "hull", "points": []})}), id="hull-without-points"),
    pytest.param(scene({"a": body(SPHERE)}, {"self": constraint("a", "a")}), id="constraint-to-itself"),
])
def test_accepted_edge_case(document):
    assert type(module.convert_from_json(document)) is bytes


def test_empty_scene_is_bullets_empty_world_with_default_footer():
    data = module.convert_from_json(scene({}))
    assert data.startswith(b"BULLETf-")
    assert data[-16:] == DEFAULT_FOOTER
    assert module.convert_to_json(data) == {"bodies": {}, "constraints": {},
                                            "$schema": SCHEMA_URL}


def test_names_are_in_the_bytes():
    document = scene({"crate\u00e9": body(BOX), "floor": body(mesh([0, 1, 2]), "static", 0.0)},
                     {"hinge_1": constraint("crate\u00e9", "floor")})
    data = module.convert_from_json(document)
    for name in ("crate\u00e9", "floor", "hinge_1"):
        assert (name.encode() + b"\0") in data


def test_failure_after_success_is_independent():
    good = scene({"a": body(SPHERE)})
    first = module.convert_to_json(module.convert_from_json(good))
    assert_build_fails(scene({"a": body(SPHERE, "dynamic", 0.0)}), "Rigid body a is dynamic, but has zero mass")
    assert module.convert_to_json(module.convert_from_json(good)) == first

"""physics-02 bodies that are plain collision objects (Bullet's btCollisionObject), read and
written after the rigid bodies, and rigid bodies of a local inertia that is not their shape's."""
import glob
import os
import struct

import pytest

import _morvex_bullet_api as module
from morvex_bullet import _core
import morvex_bullet
from morvex_bullet.left_out import left_out_text
from morvex_bullet.validation import check
from documents import body, constraint
from scene_files import SOURCE_DIR, fixture_names, fixture_path

PHYSICS_02 = "http://morvex.example/schemas/physics-02.json"
BOX = {"type": "box", "extents": [1.0, 1.0, 1.0]}
FLOOR = {"type": "box", "extents": [20.0, 20.0, 1.0]}


def world(bodies, constraints=None):
    return {"$schema": PHYSICS_02, "bodies": bodies, "constraints": constraints or {}}


def wall(**settings):
    return dict(body(FLOOR, "static", 0.0, friction=0.75, restitution=0.25), collision_object=True, **settings)


def read_back(document, schema="physics-02"):
    return _core.convert_to_json_with_report(morvex_bullet.to_bullet(document), schema=schema)


WALL_SETTINGS = {"rolling_friction": 0.125, "contact_processing_threshold": 0.5,
                 "collision_flags": ["static", "custom_material_callback"], "activation_state": "island_sleeping",
                 "collision_filter_group": 4, "collision_filter_mask": 5}


def test_a_collision_object_round_trips_after_the_rigid_bodies():
    document = world({"wall": wall(**WALL_SETTINGS), "crate": body(BOX), "floor": wall()})
    data = morvex_bullet.to_bullet(document)
    back, report = _core.convert_to_json_with_report(data, schema="physics-02")
    assert report == {}
    assert list(back["bodies"]) == ["crate", "wall", "floor"]
    assert back["bodies"] == document["bodies"]
    # What Bullet's world gives a collision object is left out; the key follows the shape.
    assert list(back["bodies"]["floor"]) == ["type", "mass", "friction", "restitution", "transform", "shape",
                                             "collision_object"]
    # The file holds the rigid bodies first whatever the document's order.
    assert morvex_bullet.to_bullet(back) == data


def test_physics_01_leaves_collision_objects_out_and_says_so():
    data = morvex_bullet.to_bullet(world({"crate": body(BOX), "wall": wall()}))
    document, report = _core.convert_to_json_with_report(data, schema="physics-01")
    assert list(document["bodies"]) == ["crate"]
    assert left_out_text(report) == "left out: collision objects 1 (wall)"
    assert module.convert_to_json(data) == document
    assert check(dict(document, bodies={"wall": wall()})).warnings == [
        "/bodies/wall/collision_object: a physics-02 key in a document without the physics-02 $schema; it is "
        "ignored"]


@pytest.mark.parametrize("document, message", [
    (world({"wall": dict(body(BOX), collision_object=True)}),
     "Collision object wall is dynamic, but collision objects are static"),
    (world({"wall": wall(linear_velocity=[0.0, 1.0, 0.0])}),
     "Collision object wall has linear_velocity, which only rigid bodies have"),
    (world({"wall": wall(local_inertia=[1.0, 1.0, 1.0])}),
     "Collision object wall has local_inertia, which only rigid bodies have"),
    (world({"crate": body(BOX), "wall": wall()}, {"hinge": constraint("crate", "wall")}),
     "Constraint hinge: body 'wall' is a collision object, which no constraint joins"),
])
def test_what_a_collision_object_cannot_hold_is_refused(document, message):
    with pytest.raises(ValueError) as raised:
        module.convert_from_json(document)
    assert str(raised.value) == message


def test_a_collision_object_of_false_is_a_rigid_body():
    plain = world({"floor": body(FLOOR, "static", 0.0)})
    marked = world({"floor": dict(body(FLOOR, "static", 0.0), collision_object=False)})
    assert module.convert_from_json(marked) == module.convert_from_json(plain)
    with pytest.raises(TypeError) as raised:
        module.convert_from_json(world({"floor": dict(body(FLOOR, "static", 0.0), collision_object=1)}))
    assert str(raised.value) == "/bodies/floor/collision_object: Object of type bool expected, but got int"


def test_a_local_inertia_of_its_own_round_trips_and_the_shapes_own_is_left_out():
    # A 1 m cube of 6 kg: Bullet gives it 1 kg m^2 about each axis.
    own = dict(body(BOX, mass=6.0), local_inertia=[1.0, 1.0, 1.0])
    # Read without narrowing: the record's 32-bit inverse of 1/7 is 7, exactly.
    custom = dict(body(BOX, mass=6.0), local_inertia=[0.5, 1 / 7, 0.0])
    document = world({"own": own, "custom": custom})
    back, _ = read_back(document)
    assert back["bodies"]["custom"] == custom
    assert "local_inertia" not in back["bodies"]["own"]
    assert morvex_bullet.to_bullet(back) == morvex_bullet.to_bullet(document)
    # physics-01 neither reads nor writes it.
    assert "local_inertia" not in module.convert_to_json(morvex_bullet.to_bullet(document))["bodies"]["custom"]


def test_a_mass_reads_back_as_the_one_that_gives_the_records_inverse_and_inertia():
    # 1 / (1 / 3.25) is 3.2499998 in 32 bits; 3.25 gives both the inverse mass and the inertia.
    document = world({"crate": body(BOX, mass=3.25)})
    back, _ = read_back(document)
    assert back["bodies"]["crate"] == document["bodies"]["crate"]
    physics_01, _ = read_back(document, schema="physics-01")
    assert physics_01["bodies"]["crate"]["mass"] == 3.249999761581421


@pytest.mark.parametrize("value, error, message", [
    ([1.0, 2.0], TypeError, "/bodies/crate/local_inertia: Expected list of exactly 3 floats"),
    ([1.0, float("nan"), 1.0], ValueError, "/bodies/crate/local_inertia/1: not a finite number"),
])
def test_a_faulty_local_inertia_is_refused_with_its_path(value, error, message):
    with pytest.raises(error) as raised:
        morvex_bullet.to_bullet(world({"crate": dict(body(BOX), local_inertia=value)}))
    assert str(raised.value) == message


def narrowed(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def test_a_double_precision_world_keeps_its_doubles_and_writes_their_narrowing():
    # Bullet's double-precision build wrote a crate of an inertia of its own on a collision object.
    with open(fixture_path("double_precision_objects"), "rb") as source:
        data = source.read()
    document, report = _core.convert_to_json_with_report(data, schema="physics-02")
    assert report == {}
    assert list(document["bodies"]) == ["crate", "floor"]
    floor = document["bodies"]["floor"]
    assert (floor["collision_object"], floor["friction"], floor["restitution"], floor["rolling_friction"]) == \
        (True, 1 / 3, 0.1, 1 / 7)
    assert (floor["collision_filter_group"], floor["collision_filter_mask"]) == (4, -3)
    inertia = [1 / 3, 0.7, 1 / 7]
    assert document["bodies"]["crate"]["local_inertia"] == [1 / (1 / value) for value in inertia]
    back, _ = read_back(document)
    assert back["bodies"]["floor"]["friction"] == narrowed(1 / 3)
    assert back["bodies"]["floor"]["rolling_friction"] == narrowed(1 / 7)
    assert back["bodies"]["crate"]["local_inertia"] == [1 / narrowed(1 / value) for value in inertia]
    physics_01, report = _core.convert_to_json_with_report(data, schema="physics-01")
    assert list(physics_01["bodies"]) == ["crate"]
    assert left_out_text(report) == "left out: collision objects 1 (floor)"


# Files single-precision Bullet wrote of bodies it gave their shapes' inertia: every shape kind,
# scaled shapes, compounds, kinematic bodies; the versions from 2.89 on, 64-bit builds.
BULLET_BUILT = [fixture_path(name) for name in fixture_names("document") if not name.startswith("double")] + \
    sorted(path for version in ("2.89", "3.09", "3.25") for path in
           glob.glob(os.path.join(SOURCE_DIR, "tests", "fixtures", "bullet-versions", "corpus", version, "float-64",
                                  "*.bullet")))


def test_the_shapes_own_inertia_is_bullets_bit_for_bit():
    with_inertia = []
    for path in BULLET_BUILT:
        with open(path, "rb") as source:
            document, _ = _core.convert_to_json_with_report(source.read(), skip_unsupported=True, schema="physics-02")
        with_inertia += [(path, name) for name, body in document["bodies"].items() if "local_inertia" in body]
    assert len(BULLET_BUILT) > 40 and with_inertia == []


@pytest.mark.parametrize("layout", ["_4_byte_pointers", "_big_endian", "_big_endian_4_byte_pointers"])
def test_collision_objects_of_32_bit_and_big_endian_machines_read_as_the_native_ones(layout):
    documents = []
    for name in ("collision_objects", "collision_objects" + layout):
        with open(fixture_path(name), "rb") as source:
            documents.append(_core.convert_to_json_with_report(source.read(), schema="physics-02")[0])
    assert documents[1] == documents[0]
    wall = documents[0]["bodies"]["wall"]
    assert (wall["collision_object"], wall["friction"], wall["rolling_friction"], wall["collision_flags"]) == \
        (True, 0.75, 0.125, ["static", "no_contact_response"])
    assert read_back(documents[0])[0] == documents[0]

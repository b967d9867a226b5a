"""physics-02 documents: read as such only when "$schema" names physics-02, built in the
document's order with the world record's gravity and solver settings, checked against their own
schema; a physics-02 key in another document is warned about and ignored."""
import copy
import glob
import json
import os
import struct

import pytest

import _morvex_bullet_api as module
from morvex_bullet import _core
import morvex_bullet
from morvex_bullet.validation import check
from scene_files import EXAMPLES, FIXTURE_DIR, fixture_path, run
from test_schema import scene

PHYSICS_01 = "http://morvex.example/schemas/physics-01.json"
PHYSICS_02 = "http://morvex.example/schemas/physics-02.json"


def physics_02(document, **world):
    document = dict(document, **{"$schema": PHYSICS_02})
    if world:
        document["world"] = world
    return document


def out_of_name_order(document):
    """The document with its bodies in reverse name order."""
    document["bodies"] = dict(sorted(document["bodies"].items(), reverse=True))
    return document


def test_a_document_in_name_order_gives_the_physics_01_bytes_under_physics_02():
    document = scene()
    assert module.convert_from_json(physics_02(document)) == module.convert_from_json(document)


def test_bodies_are_written_in_the_documents_order_and_read_back_in_it():
    document = physics_02(out_of_name_order(scene()))
    data = morvex_bullet.to_bullet(document)
    back, report = _core.convert_to_json_with_report(data, schema="physics-02")
    assert list(back["bodies"]) == ["roller", "ground", "crate"]
    assert back["$schema"] == PHYSICS_02
    assert report == {}
    # physics-01 reads the same data in name order, as it always has.
    assert list(module.convert_to_json(data)["bodies"]) == ["crate", "ground", "roller"]


def test_the_world_record_round_trips_and_its_defaults_are_left_out():
    world = {"gravity": [0.0, 0.0, -9.8100004196167],
             "solver": {"time_step": 0.008333333767950535, "erp": 0.5, "iterations": 20, "split_impulse": 0}}
    data = morvex_bullet.to_bullet(physics_02(scene(), **world))
    back, _ = _core.convert_to_json_with_report(data, schema="physics-02")
    assert back["world"] == world
    assert list(back["world"]["solver"]) == ["time_step", "erp", "iterations", "split_impulse"]
    plain, _ = _core.convert_to_json_with_report(module.convert_from_json(physics_02(scene())), schema="physics-02")
    assert "world" not in plain


def test_json_text_of_physics_02_reads_as_the_document_does():
    document = physics_02(out_of_name_order(scene()), solver={"iterations": 7})
    assert _core.convert_text_to_bullet(json.dumps(document))[0] == morvex_bullet.to_bullet(document)
    assert morvex_bullet.to_bullet(json.dumps(document)) == morvex_bullet.to_bullet(document)
    typed = morvex_bullet.to_bullet(json.dumps(physics_02(scene(), gravity=[0, 0, -9])))
    assert typed == morvex_bullet.to_bullet(physics_02(scene(), gravity=[0.0, 0.0, -9.0]))


@pytest.mark.parametrize("world, error, message", [
    ([], TypeError, "/world: Object of type dict expected, but got list"),
    ({"gravity": [0.0, 1.0]}, TypeError, "/world/gravity: Expected list of exactly 3 floats"),
    ({"solver": {"iterations": 2.0}}, TypeError, "/world/solver/iterations: Object of type int expected, but got float"),
    ({"solver": {"iterations": 2 ** 31}}, ValueError,
     "/world/solver/iterations: Integer out of range -2147483648..2147483647"),
    ({"solver": {"erp": 1}}, TypeError, "/world/solver/erp: Object of type float expected, but got int"),
])
def test_a_faulty_world_is_refused_with_its_path(world, error, message):
    document = physics_02(scene())
    document["world"] = world
    with pytest.raises(error) as raised:
        module.convert_from_json(document)
    assert str(raised.value) == message


def test_a_physics_02_key_elsewhere_is_ignored_with_a_warning():
    document = dict(scene(), world={"gravity": [0.0, 0.0, -1.0]})
    assert module.convert_from_json(document) == module.convert_from_json(scene())
    assert check(document).warnings == [
        "/world: a physics-02 key in a document without the physics-02 $schema; it is ignored"]
    misspelt = dict(document, wrold={})
    assert check(misspelt).warnings[1] == "/wrold: unknown key"


def test_validate_checks_against_the_schema_the_document_names():
    document = physics_02(scene(), solver={"iterations": 2.5, "tau": "high"})
    assert morvex_bullet.validate(document) == [
        "/world/solver/iterations: 2.5 is not of type 'integer'",
        "/world/solver/tau: 'high' is not of type 'number'",
    ]
    assert morvex_bullet.validate(physics_02(scene(), solver={"iterations": 20})) == []
    assert check(physics_02(scene(), solver={"iteratoins": 20})).warnings == [
        "/world/solver/iteratoins: unknown key (did you mean 'iterations'?)"]


def test_an_unknown_schema_name_is_refused():
    with pytest.raises(ValueError) as raised:
        _core.convert_to_json_with_report(morvex_bullet.to_bullet(scene()), schema="physics-03")
    assert str(raised.value) == "schema must be 'physics-01' or 'physics-02', not 'physics-03'"


def test_physics_02_keeps_a_later_element_of_a_name_under_a_new_one():
    from morvex_bullet.left_out import left_out_text
    with open(fixture_path("duplicate_names"), "rb") as source:
        data = source.read()
    document, report = _core.convert_to_json_with_report(data, schema="physics-02")
    assert [name for name in document["bodies"] if name.startswith("twin")] == ["twin", "twin#2"]
    assert "link#2" in document["constraints"]
    assert left_out_text(report) == "renamed: bodies 1 (twin#2); constraints 1 (link#2)"
    again, _ = _core.convert_to_json_with_report(morvex_bullet.to_bullet(document), schema="physics-02")
    assert again["bodies"] == document["bodies"] and list(again["bodies"]) == list(document["bodies"])
    assert list(again["constraints"]) == list(document["constraints"])


MOTION = {"linear_velocity": [0.5, 0.0, -0.25], "angular_velocity": [0.0, 0.0, 1.5],
          "linear_factor": [1.0, 0.0, 1.0], "angular_factor": [0.0, 0.5, 1.0],
          "linear_damping": 0.10000000149011612, "angular_damping": 0.30000001192092896}


def test_how_a_body_moves_round_trips_and_its_defaults_are_left_out():
    document = physics_02(scene())
    document["bodies"]["crate"].update(MOTION)
    back, _ = _core.convert_to_json_with_report(morvex_bullet.to_bullet(document), schema="physics-02")
    assert back["bodies"]["crate"] == document["bodies"]["crate"]
    assert list(back["bodies"]["crate"])[-6:] == list(MOTION)
    assert back["bodies"]["roller"] == scene()["bodies"]["roller"]
    # physics-01 neither reads nor writes them.
    assert module.convert_from_json(dict(scene(), bodies=document["bodies"])) == module.convert_from_json(scene())
    assert "linear_factor" not in module.convert_to_json(morvex_bullet.to_bullet(document))["bodies"]["crate"]


def test_a_body_key_of_physics_02_elsewhere_is_warned_about():
    document = scene()
    document["bodies"]["crate"]["linear_factor"] = [1.0, 0.0, 1.0]
    assert check(document).warnings == ["/bodies/crate/linear_factor: a physics-02 key in a document without the "
                                        "physics-02 $schema; it is ignored"]
    assert check(physics_02(document)).warnings == []


COLLISION = {"linear_sleeping_threshold": 0.5, "angular_sleeping_threshold": 0.75, "gravity": [0.0, 0.0, -2.5],
             "deactivation_time": 1.25, "rolling_friction": 0.05000000074505806,
             "anisotropic_friction": [1.0, 0.5, 2.0], "anisotropic_friction_mode": "rolling_friction",
             "contact_stiffness": 3000.0, "contact_damping": 0.20000000298023224,
             "contact_processing_threshold": 0.05000000074505806, "ccd_motion_threshold": 0.10000000149011612,
             "ccd_swept_sphere_radius": 0.15000000596046448,
             "collision_flags": ["no_contact_response", "has_contact_stiffness_damping"],
             "activation_state": "disable_deactivation", "collision_filter_group": 4, "collision_filter_mask": 5}


def test_a_bodys_collision_object_settings_round_trip():
    document = physics_02(scene())
    document["bodies"]["crate"].update(COLLISION)
    data = morvex_bullet.to_bullet(document)
    back, _ = _core.convert_to_json_with_report(data, schema="physics-02")
    assert back["bodies"]["crate"] == document["bodies"]["crate"]
    assert module.convert_from_json(back) == data


@pytest.mark.parametrize("key, value, error, message", [
    ("collision_flags", ["static", "sensor"], ValueError, "/bodies/crate/collision_flags/1: Unknown enum value 'sensor'"),
    ("collision_flags", "static", TypeError, "/bodies/crate/collision_flags: Object of type list expected, but got str"),
    ("activation_state", "asleep", ValueError, "/bodies/crate/activation_state: Unknown enum value 'asleep'"),
    ("collision_filter_mask", 1.0, TypeError,
     "/bodies/crate/collision_filter_mask: Object of type int expected, but got float"),
])
def test_a_faulty_body_setting_is_refused_with_its_path(key, value, error, message):
    document = physics_02(scene())
    document["bodies"]["crate"][key] = value
    with pytest.raises(error) as raised:
        module.convert_from_json(document)
    assert str(raised.value) == message


def test_one_filter_key_leaves_the_other_to_bullets_default_for_the_body():
    document = physics_02(scene())
    document["bodies"]["ground"]["collision_filter_mask"] = 1
    back, _ = _core.convert_to_json_with_report(morvex_bullet.to_bullet(document), schema="physics-02")
    assert (back["bodies"]["ground"]["collision_filter_group"], back["bodies"]["ground"]["collision_filter_mask"]) \
        == (2, 1)


SHAPES = {
    "ground": {"type": "plane", "normal": [0.0, 1.0, 0.0], "constant": -1.0},
    "cone": {"type": "cone", "axis": "z", "radius": 0.5, "length": 2.0},
    "pair": {"type": "multi_sphere", "spheres": [{"center": [0.0, 0.5, 0.0], "radius": 0.25},
                                                 {"center": [0.0, -0.5, 0.0], "radius": 0.5}]},
}


def shapes_scene():
    document = physics_02(scene())
    for name, shape in SHAPES.items():
        static = shape["type"] == "plane"
        document["bodies"][name] = dict(document["bodies"]["crate"], shape=copy.deepcopy(shape),
                                        type="static" if static else "dynamic", mass=0.0 if static else 1.0)
    return document


def test_planes_cones_and_multi_spheres_round_trip():
    document = shapes_scene()
    data = morvex_bullet.to_bullet(document)
    back, report = _core.convert_to_json_with_report(data, schema="physics-02")
    assert report == {}
    assert back["bodies"] == document["bodies"]
    assert morvex_bullet.validate(document) == []
    # physics-01 has no form for them.
    with pytest.raises(ValueError) as raised:
        module.convert_to_json(data)
    assert str(raised.value) == "Unknown type 0x1c for shape ground (#1)"
    with pytest.raises(ValueError) as raised:
        module.convert_from_json(dict(document, **{"$schema": "http://morvex.example/schemas/physics-01.json"}))
    assert str(raised.value) == "/bodies/ground/shape/type: Unknown enum value 'plane'"


@pytest.mark.parametrize("edit, message", [
    (lambda bodies: bodies["ground"].update(type="dynamic", mass=1.0),
     "Rigid body ground has plane collision shape, but is not static"),
    (lambda bodies: bodies["pair"]["shape"].update(spheres=[]),
     "Rigid body pair has multi-sphere collision shape without spheres"),
    (lambda bodies: bodies["pair"]["shape"]["spheres"][1].pop("radius"),
     "/bodies/pair/shape/spheres/1: Required element 'radius' not found"),
])
def test_a_shape_bullet_cannot_hold_is_refused(edit, message):
    document = shapes_scene()
    edit(document["bodies"])
    with pytest.raises(ValueError) as raised:
        module.convert_from_json(document)
    assert str(raised.value) == message


def test_planes_cones_and_multi_spheres_come_back_from_gltf_in_order():
    document = out_of_name_order(shapes_scene())
    back = morvex_bullet.from_gltf(morvex_bullet.to_gltf(document))
    assert (back["$schema"], back["bodies"], back["constraints"]) == (PHYSICS_02, document["bodies"], document["constraints"])
    assert list(back["bodies"]) == list(document["bodies"])


def child(shape, x):
    return {"transform": {"translation": [x, 0.0, 0.0], "basis": [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]},
            "shape": shape}


def compound(*children):
    return {"type": "compound", "children": list(children)}


def compound_scene(shape):
    document = physics_02(scene())
    document["bodies"]["crate"]["shape"] = shape
    return document


def test_compounds_of_several_and_nested_children_round_trip():
    shape = compound(child({"type": "box", "extents": [1.0, 1.0, 1.0]}, 0.5),
                     child(compound(child({"type": "sphere", "radius": 0.5}, -1.0),
                                    child({"type": "cone", "radius": 0.25, "length": 1.0}, 1.0)), 2.0))
    document = compound_scene(shape)
    data = morvex_bullet.to_bullet(document)
    back, _ = _core.convert_to_json_with_report(data, schema="physics-02")
    assert back["bodies"]["crate"]["shape"] == shape
    with pytest.raises(ValueError) as raised:
        module.convert_to_json(data)
    assert str(raised.value) == "Body crate (#0) compound shape with 2 elements (!= 1) is not supported"


def test_a_compound_of_one_shape_is_a_shape_with_a_transform():
    document = compound_scene(compound(child({"type": "sphere", "radius": 0.5}, 1.0)))
    back, _ = _core.convert_to_json_with_report(morvex_bullet.to_bullet(document), schema="physics-02")
    assert back["bodies"]["crate"]["shape"] == {"type": "sphere", "transform": child(None, 1.0)["transform"],
                                                "radius": 0.5}


def test_compounds_are_held_to_the_bodys_rules_and_nest_64_deep():
    mesh = {"type": "mesh", "indices": [0, 1, 2], "vertices": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0]]}
    with pytest.raises(ValueError) as raised:
        module.convert_from_json(compound_scene(compound(child(mesh, 0.0))))
    assert str(raised.value) == "Rigid body crate has mesh collision shape, but is not static"
    shape = {"type": "sphere", "radius": 0.5}
    for _ in range(64):
        shape = compound(child(shape, 0.0))
    back, _ = _core.convert_to_json_with_report(module.convert_from_json(compound_scene(shape)), schema="physics-02")
    assert back["bodies"]["crate"]["shape"] == shape
    with pytest.raises(ValueError) as raised:
        module.convert_from_json(compound_scene(compound(child(shape, 0.0))))
    assert str(raised.value) == "/bodies/crate/shape" + "/children/0/shape" * 64 + \
        "/children: Compound shapes nested deeper than 64 are not supported"


def test_validate_knows_the_new_shapes():
    document = compound_scene(compound(child({"type": "cone", "radius": 0.5}, 0.0)))
    assert morvex_bullet.validate(document) == ["/bodies/crate/shape/children/0/shape: 'length' is a required property"]
    assert check(shapes_scene()).warnings == []


def in_name_order(document):
    for group in ("bodies", "constraints"):
        document[group] = dict(sorted(document[group].items(), key=lambda entry: entry[0].encode()))
    return document


@pytest.mark.parametrize("path", EXAMPLES)
def test_an_example_in_name_order_gives_its_physics_01_bytes_under_physics_02(path):
    document = morvex_bullet.load(path)
    assert module.convert_from_json(physics_02(in_name_order(document))) == module.convert_from_json(document)


def test_a_fixture_whose_document_holds_nothing_new_gives_its_physics_01_bytes():
    for path in sorted(glob.glob(os.path.join(FIXTURE_DIR, "*.bullet"))):
        with open(path, "rb") as source:
            data = source.read()
        try:
            plain = module.convert_to_json(data)
        except ValueError:
            continue
        whole, _ = _core.convert_to_json_with_report(data, schema="physics-02")
        if list(whole.items())[:-1] == list(plain.items())[:-1] and list(whole["bodies"]) == list(plain["bodies"]):
            assert module.convert_from_json(whole) == module.convert_from_json(plain), path


@pytest.mark.parametrize("place, path", [
    (lambda d: d["world"].update(gravity=[0.0, float("nan"), 0.0]), "/world/gravity/1"),
    (lambda d: d["world"].update(solver={"tau": float("inf")}), "/world/solver/tau"),
    (lambda d: d["bodies"]["crate"].update(linear_velocity=[0.0, 0.0, float("-inf")]),
     "/bodies/crate/linear_velocity/2"),
    (lambda d: d["bodies"]["crate"].update(rolling_friction=float("nan")), "/bodies/crate/rolling_friction"),
    (lambda d: d["bodies"]["crate"].update(shape={"type": "multi_sphere", "spheres": [
        {"center": [0.0, 0.0, 0.0], "radius": 1.0}, {"center": [0.0, 1e39, 0.0], "radius": 1.0}]}),
     "/bodies/crate/shape/spheres/1/center/1"),
    (lambda d: d["bodies"]["crate"].update(shape=compound(
        {"transform": {"translation": [0.0, 0.0, 0.0], "basis": [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]},
         "shape": compound({"transform": {"translation": [float("nan"), 0.0, 0.0],
                                          "basis": [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]},
                            "shape": {"type": "sphere", "radius": 1.0}})})),
     "/bodies/crate/shape/children/0/shape/children/0/transform/translation/0"),
])
def test_numbers_that_are_not_finite_are_refused_at_their_physics_02_path(place, path):
    document = physics_02(scene(), gravity=[0.0, -9.8, 0.0])
    place(document)
    with pytest.raises(ValueError) as raised:
        module.convert_from_json(document)
    assert str(raised.value) == path + ": not a finite number"


def read(name):
    with open(fixture_path(name), "rb") as source:
        return source.read()


def test_the_package_reads_physics_02_by_default_and_physics_01_when_asked(tmp_path):
    data = read("static_plane")
    document = morvex_bullet.to_json(data)
    assert document["$schema"] == PHYSICS_02
    assert document == morvex_bullet.load(fixture_path("static_plane")) == json.loads(morvex_bullet.to_json_text(data))
    outcome, = morvex_bullet.convert_files([fixture_path("static_plane")], str(tmp_path), to="json")
    with open(outcome.output) as written:
        assert json.load(written) == document
    with pytest.raises(ValueError) as raised:
        morvex_bullet.to_json(data, schema="physics-01")
    assert str(raised.value) == "Unknown type 0x1c for shape ground (#1)"
    assert morvex_bullet.to_json_text(read("one_box"), schema="physics-01") == \
        _core.convert_to_json_text(read("one_box"))[0].decode()
    refused = run("to-json", "--schema", "physics-01", fixture_path("static_plane"), "-o", "-")
    assert (refused.returncode, refused.stderr.decode()) == (
        1, "%s: Unknown type 0x1c for shape ground (#1); --skip-unsupported leaves it out\n"
        % fixture_path("static_plane"))
    with pytest.raises(ValueError) as raised:
        morvex_bullet.to_json_text(data, schema="physics-3")
    assert str(raised.value) == "schema must be 'physics-01' or 'physics-02', not 'physics-3'"


def test_renamed_elements_are_said_in_the_packages_warning():
    with pytest.warns(morvex_bullet.LeftOutWarning) as said:
        morvex_bullet.to_json(read("duplicate_names"))
    assert [str(warning.message) for warning in said] == ["renamed: bodies 1 (twin#2); constraints 1 (link#2)"]


def test_margins_of_their_own_round_trip_and_a_default_one_is_no_key():
    document = shapes_scene()
    document["bodies"]["cone"]["shape"]["margin"] = 0.10000000149011612
    document["bodies"]["pair"]["shape"]["margin"] = 0.0
    data = morvex_bullet.to_bullet(document)
    back, _ = _core.convert_to_json_with_report(data, schema="physics-02")
    assert back["bodies"]["cone"]["shape"]["margin"] == 0.10000000149011612
    assert back["bodies"]["pair"]["shape"] == dict(document["bodies"]["pair"]["shape"], margin=0.0)
    assert "margin" not in back["bodies"]["crate"]["shape"]
    # A box's margin is folded into its extents, which stay the box's size.
    document["bodies"]["crate"]["shape"]["margin"] = 0.1
    back, _ = _core.convert_to_json_with_report(morvex_bullet.to_bullet(document), schema="physics-02")
    assert back["bodies"]["crate"]["shape"] == dict(document["bodies"]["crate"]["shape"], margin=narrowed(0.1))
    assert check(document).warnings == []


def narrowed(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def test_a_scaling_kept_apart_round_trips_and_physics_01_bakes_it_in():
    data = read("scaled_non_uniform")
    document = morvex_bullet.to_json(data)
    scaled = {name: body["shape"] for name, body in document["bodies"].items() if "scaling" in body["shape"]}
    assert sorted(shape["type"] for shape in scaled.values()) == [
        "box", "box", "cylinder", "cylinder", "hull", "mesh", "sphere"]
    plain = morvex_bullet.to_json(data, schema="physics-01")
    for name, shape in scaled.items():
        factor = shape["scaling"]
        baked = plain["bodies"][name]["shape"]
        if shape["type"] in ("hull", "mesh"):
            key = "points" if shape["type"] == "hull" else "vertices"
            # A product of two floats is exact in a double; narrowed, it is Bullet's 32-bit product.
            scaled_points = [[narrowed(point[i] * factor[i]) for i in range(3)] for point in shape[key]]
            assert scaled_points == baked[key]
        elif shape["type"] == "sphere":
            assert narrowed(shape["radius"] * factor[0]) == baked["radius"]
        else:
            # Bullet holds a box's and a cylinder's sizes scaled already.
            assert {key: value for key, value in shape.items() if key not in ("margin", "scaling")} == baked
    written = morvex_bullet.to_bullet(document)
    back, _ = _core.convert_to_json_with_report(written, schema="physics-02")
    # The z cylinder's radii differ under the scaling; written with one, its
    # record is what Bullet's constructor makes, so its margin is no key.
    del document["bodies"]["cylinder_z"]["shape"]["margin"]
    assert back["bodies"] == document["bodies"]
    assert morvex_bullet.to_bullet(back) == written


SQUARE = {"indices": [0, 1, 2, 0, 2, 3],
          "vertices": [[-5.0, 0.0, -5.0], [5.0, 0.0, -5.0], [5.0, 0.0, 5.0], [-5.0, 0.0, 5.0]]}

# Every kind with a margin and a scaling of its own; values that 32 bits hold.
SHAPES_OF_THEIR_OWN = {
    "ground": dict(SQUARE, type="mesh", scaled_bvh=True, scaling=[2.0, 1.0, 0.5], mesh_scaling=[1.0, 1.0, 0.75],
                   margin=0.125),
    "floor": {"type": "plane", "normal": [0.0, 1.0, 0.0], "constant": -1.0, "scaling": [3.0, 1.0, 3.0]},
    "plate": dict(SQUARE, type="mesh", gimpact=True, scaling=[0.25, 1.0, 0.125], mesh_scaling=[1.0, 2.0, 1.0],
                  margin=0.03125),
    "crate": {"type": "box", "extents": [1.0, 2.0, 3.0], "margin": 0.0625, "scaling": [2.0, 1.0, 0.5]},
    "ball": {"type": "sphere", "radius": 0.5, "margin": 0.25, "scaling": [1.5, 1.5, 1.5]},
    "drum": {"type": "cylinder", "axis": "x", "radius": 0.5, "length": 2.0, "margin": 0.0078125,
             "scaling": [1.0, 2.0, 2.0]},
    "pill": {"type": "capsule", "axis": "z", "radius": 0.25, "length": 1.0, "margin": 0.5, "scaling": [1.0, 1.0, 4.0]},
    "cone": {"type": "cone", "radius": 0.5, "length": 1.0, "margin": 0.015625, "scaling": [1.0, 3.0, 1.0]},
}


def shapes_of_their_own():
    document = physics_02(scene())
    document["bodies"] = {}
    for name, shape in SHAPES_OF_THEIR_OWN.items():
        static = shape["type"] == "plane" or shape.get("scaled_bvh", False)
        document["bodies"][name] = dict(scene()["bodies"]["crate"], shape=copy.deepcopy(shape),
                                        type="static" if static else "dynamic", mass=0.0 if static else 1.0)
    document["constraints"] = {}
    return document


def shape_records(data):
    """Each body's shape record as Bullet's parser reads it: kind, margin and scaling."""
    document, _ = _core.convert_to_json_with_report(data, schema="physics-02")
    return {name: body["shape"] for name, body in document["bodies"].items()}


def test_margins_scaling_and_meshes_of_every_kind_round_trip_in_the_document():
    document = shapes_of_their_own()
    assert morvex_bullet.validate(document) == []
    assert check(document).warnings == []
    data = morvex_bullet.to_bullet(document)
    back, report = _core.convert_to_json_with_report(data, schema="physics-02")
    assert report == {}
    assert back["bodies"] == document["bodies"]
    assert json.loads(morvex_bullet.to_json_text(data)) == back
    # The GImpact mesh keeps its mass on its moving body.
    assert back["bodies"]["plate"]["type"] == "dynamic"
    # physics-01 holds no scaled or GImpact mesh, and bakes a sphere's scaling into its radius.
    del document["bodies"]["floor"], document["bodies"]["cone"]
    with pytest.raises(ValueError) as raised:
        module.convert_to_json(morvex_bullet.to_bullet(document))
    assert str(raised.value) == "Unknown type 0x16 for shape ground (#0)"
    del document["bodies"]["ground"]
    with pytest.raises(ValueError) as raised:
        module.convert_to_json(morvex_bullet.to_bullet(document))
    assert str(raised.value) == "Unknown type 0x19 for shape plate (#0)"
    del document["bodies"]["plate"]
    plain = module.convert_to_json(morvex_bullet.to_bullet(document))
    assert plain["bodies"]["ball"]["shape"] == {"type": "sphere", "radius": 0.75}


def test_a_physics_01_document_ignores_margins_scaling_and_mesh_forms():
    document = shapes_of_their_own()
    del document["bodies"]["floor"], document["bodies"]["cone"], document["bodies"]["plate"]
    plain = dict(document, **{"$schema": "http://morvex.example/schemas/physics-01.json"})
    bare = copy.deepcopy(plain)
    for body in bare["bodies"].values():
        for key in ("margin", "scaling", "mesh_scaling", "scaled_bvh"):
            body["shape"].pop(key, None)
    with pytest.warns(morvex_bullet.DocumentWarning):
        data = morvex_bullet.to_bullet(plain)
    assert data == morvex_bullet.to_bullet(bare)
    assert check(plain).warnings[0] == \
        "/bodies/ground/shape/scaled_bvh: a physics-02 key in a document without the physics-02 $schema; it is ignored"


@pytest.mark.parametrize("edit, message", [
    (lambda bodies: bodies["plate"]["shape"].update(scaled_bvh=True),
     "/bodies/plate/shape: a mesh is either \"gimpact\" or \"scaled_bvh\", not both"),
    (lambda bodies: bodies["ground"].update(type="dynamic", mass=1.0),
     "Rigid body ground has mesh collision shape, but is not static"),
    (lambda bodies: bodies["plate"]["shape"].update(gimpact=1),
     "/bodies/plate/shape/gimpact: Object of type bool expected, but got int"),
    (lambda bodies: bodies["crate"]["shape"].update(scaling=[1.0, float("inf"), 1.0]),
     "/bodies/crate/shape/scaling/1: not a finite number"),
    (lambda bodies: bodies["plate"]["shape"].update(mesh_scaling=[1.0, 1.0, float("nan")]),
     "/bodies/plate/shape/mesh_scaling/2: not a finite number"),
    (lambda bodies: bodies["ball"]["shape"].update(margin=float("nan")),
     "/bodies/ball/shape/margin: not a finite number"),
])
def test_mesh_forms_margins_and_scaling_are_refused_where_wrong(edit, message):
    document = shapes_of_their_own()
    edit(document["bodies"])
    with pytest.raises((ValueError, TypeError)) as raised:
        module.convert_from_json(document)
    assert str(raised.value) == message


def test_a_box_size_keeps_the_double_that_gives_its_record_back():
    # Bullet of double precision computed the box's dimension in double and
    # stored it in 32 bits: its sum with the margin in 32 bits, less the
    # margin, is another float, and the document keeps the exact sum instead.
    path = os.path.join(os.path.dirname(__file__), "..", "..", "fixtures", "bullet-versions", "corpus", "3.25",
                        "double-64", "scaled.bullet")
    with open(path, "rb") as source:
        document = morvex_bullet.to_json(source.read())
    shape = document["bodies"]["box_scaled"]["shape"]
    assert shape == {"type": "box", "extents": [2.0, 1.0, 0.4999999850988388], "margin": narrowed(0.04),
                     "scaling": [2.0, 1.0, 0.5]}
    assert narrowed(shape["extents"][2] / 2 - shape["margin"]) == narrowed(0.21)
    written = morvex_bullet.to_bullet(document)
    back = morvex_bullet.to_json(written)
    assert back["bodies"]["box_scaled"]["shape"] == shape
    assert morvex_bullet.to_bullet(back) == written


def test_validate_says_a_mesh_of_both_forms_in_the_converters_words():
    document = shapes_of_their_own()
    document["bodies"]["plate"]["shape"]["scaled_bvh"] = True
    assert morvex_bullet.validate(document) == [
        "/bodies/plate/shape: a mesh is either \"gimpact\" or \"scaled_bvh\", not both"]

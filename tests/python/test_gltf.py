"""convert_to_gltf and convert_from_gltf: the round trip is exact, the output keeps the physics extensions' rules,
and what the document cannot hold is refused or left out and reported."""
import base64
import copy
import glob
import itertools
import json
import os
import struct
import subprocess

import pytest
from hypothesis import HealthCheck, given, settings, strategies as st

import _morvex_bullet_api as module
from morvex_bullet import _core
from documents import SCHEMA_URL, body, constraint, is_identity_transform, limits, narrowed, rotation, transform
from test_convert_to_json import fixture, patched
from test_round_trip import EXAMPLES, EXAMPLES_DIR, scenes

BUILD_DIR = os.environ.get("MORVEX_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
FIXTURES = sorted(glob.glob(os.path.join(BUILD_DIR, "tests", "fixtures", "*.bullet")) +
                  glob.glob(os.path.join(os.path.dirname(__file__), "..", "fixtures", "bullet-versions", "**",
                                         "*.bullet"), recursive=True))


def expected_document(document):
    """The document as the readers hold it: floats narrowed to 32 bits, defaults not written."""
    expected = narrowed(document)
    if expected.get("coordinate_system") == ["right", "up", "backward"]:
        del expected["coordinate_system"]
    for entry in expected["bodies"].values():
        shape = entry["shape"]
        if "transform" in shape and is_identity_transform(shape["transform"]):
            del shape["transform"]
        if shape.get("axis") == "y":
            del shape["axis"]
    expected["$schema"] = SCHEMA_URL
    return expected


def gltf_round_trip(source, binary=True):
    document, report = _core.convert_from_gltf(_core.convert_to_gltf(source, binary=binary))
    assert report == {}
    return document


def gltf_json(source):
    return json.loads(_core.convert_to_gltf(source, binary=False))


@pytest.mark.parametrize("binary", [True, False], ids=["glb", "gltf"])
@pytest.mark.parametrize("name", EXAMPLES)
def test_examples_round_trip_exactly(name, binary):
    with open(os.path.join(EXAMPLES_DIR, name)) as source:
        document = json.load(source)
    assert gltf_round_trip(document, binary) == expected_document(document)


def readable_fixtures():
    for path in FIXTURES:
        with open(path, "rb") as source:
            data = source.read()
        try:
            yield os.path.basename(path), data, module.convert_to_json(data)
        except ValueError:
            continue


def with_empty_names_as_read(document, read):
    """The document with its body and its constraint named "" under the names the glTF reader
    gave them: a node without a name of its own is named "node-N" of its index."""
    renamed = copy.deepcopy(document)
    new_names = {}
    for kind in ("bodies", "constraints"):
        if "" in renamed[kind]:
            (new_names[kind],) = set(read[kind]) - set(document[kind])
            renamed[kind][new_names[kind]] = renamed[kind].pop("")
    for entry in renamed["constraints"].values():
        for key in ("body_a_name", "body_b_name"):
            if entry[key] == "":
                entry[key] = new_names["bodies"]
    return renamed


def test_every_fixture_round_trips_exactly_doubles_included():
    checked = []
    for name, data, document in readable_fixtures():
        read = gltf_round_trip(data)
        assert read == with_empty_names_as_read(document, read), name
        checked.append(name)
    assert "double_precision_world.bullet" in checked


def test_empty_names_come_back_as_node_names():
    read = gltf_round_trip(fixture("empty_name"))
    assert (sorted(read["bodies"]), sorted(read["constraints"])) == (["named", "node-0"], ["joint", "node-3"])


# Every coordinate system of three different axes, a left-handed one among every second.
SYSTEMS = [list(system) for system in itertools.permutations(["right", "up", "backward"])] + \
          [list(system) for system in itertools.permutations(["right", "up", "forward"])]

@settings(max_examples=60, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(scenes(), st.sampled_from(SYSTEMS))
def test_generated_scenes_round_trip_exactly(document, system):
    document = dict(document, coordinate_system=system)
    assert gltf_round_trip(document) == expected_document(document)


MIXED_SCENE = {
    "bodies": {
        "floor": body({"type": "mesh", "indices": [0, 1, 2, 2, 1, 3],
                       "vertices": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 0.0, 1.0], [1.0, 0.0, 1.0]],
                       "transform": transform((0.0, -1.0, 0.0))}, "static", 0.0, friction=0.8),
        "pill": body({"type": "capsule", "axis": "x", "radius": 0.25, "length": 1.0,
                      "transform": transform((0.1, 0.2, 0.3), rotation((0, 0, 1), 30))}, "dynamic", 2.0,
                     placement=transform((1.0, 2.0, 3.0), rotation((0.6, 0.8, 0.0), 40))),
        "drum": body({"type": "cylinder", "axis": "z", "radius": 0.5, "length": 2.0}, "kinematic", 0.0),
        "rock": body({"type": "hull", "points": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0],
                                                 [0.0, 0.0, 1.0], [0.2, 0.2, 0.2]]}, "dynamic", 3.0),
    },
    "constraints": {
        "hinge": constraint("pill", "floor", transform((0.5, 1.5, 0.0), rotation((1, 0, 0), 90)),
                            limits((0.1, 0.0, 0.0), (-0.1, 0.0, 1.0)), limits((0.0, 0.0, 270.0), (0.0, -45.0, -360.0))),
    },
}


@pytest.mark.parametrize("system", SYSTEMS, ids=lambda system: "-".join(system))
def test_every_coordinate_system_round_trips_exactly(system):
    document = dict(MIXED_SCENE, coordinate_system=system)
    assert gltf_round_trip(document) == expected_document(document)


def test_the_default_system_is_gltfs_frame_and_a_left_handed_one_is_mirrored():
    document = dict(MIXED_SCENE, coordinate_system=["right", "backward", "up"])
    nodes = {node["name"]: node for node in gltf_json(document)["nodes"]}
    assert nodes["pill"]["translation"] == [1.0, 3.0, 2.0]
    assert nodes["drum"]["extras"]["morvex"]["axis"] == "z"
    default_nodes = {node["name"]: node for node in gltf_json(dict(MIXED_SCENE))["nodes"]}
    assert default_nodes["pill"]["translation"] == [1.0, 2.0, 3.0]


@pytest.mark.parametrize("system", [["right", "forward", "backward"], ["up", "up", "right"]])
def test_systems_without_three_axes_are_refused(system):
    with pytest.raises(ValueError) as error:
        _core.convert_to_gltf(dict(MIXED_SCENE, coordinate_system=system))
    assert str(error.value) == ("Coordinate system [%s] cannot be mapped to glTF: its directions are not three "
                                "different axes" % ", ".join(system))


def test_a_mesh_on_a_moving_body_comes_back_from_the_writers_file_only():
    mesh = {"type": "mesh", "indices": [0, 1, 2], "vertices": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0]]}
    document = {"bodies": {"plate": body(mesh, "dynamic", 2.0)}, "constraints": {}}
    assert gltf_round_trip(document) == expected_document(document)
    asset = gltf_json(document)
    del asset["nodes"][1]["extras"]
    with pytest.raises(ValueError) as error:
        _core.convert_from_gltf(json.dumps(asset).encode())
    assert str(error.value) == "Node 'plate' (#1): a mesh on a moving body is not supported"


DEGENERATE_SHAPES = {
    "flat": {"type": "box", "extents": [2.0, 3.0, 0.0]},
    "point_capsule": {"type": "capsule", "axis": "x", "radius": 0.5, "length": 0.0},
    "disc": {"type": "cylinder", "axis": "z", "radius": 0.75, "length": 0.0},
}


def test_degenerate_shapes_are_written_as_meshes_and_spheres_and_read_back_exactly():
    document = {"bodies": {name: body(shape) for name, shape in DEGENERATE_SHAPES.items()}, "constraints": {}}
    asset = gltf_json(document)
    shapes = asset["extensions"]["KHR_implicit_shapes"]["shapes"]
    assert shapes == [{"type": "sphere", "sphere": {"radius": 0.5}}]
    colliders = {node["name"]: node["extensions"]["KHR_physics_rigid_bodies"]["collider"]["geometry"]
                 for node in asset["nodes"] if "collider" in node.get("extensions", {}).get(
                     "KHR_physics_rigid_bodies", {})}
    for name in ("flat", "disc shape"):
        # The mesh is named twice: through its node, and itself for the extension's next revision.
        assert set(colliders[name]) == {"node", "mesh"}
        assert asset["nodes"][colliders[name]["node"]]["mesh"] == colliders[name]["mesh"]
    assert colliders["point_capsule shape"] == {"shape": 0}
    assert gltf_round_trip(document) == expected_document(document)


def test_implicit_shapes_are_never_degenerate():
    assets = []
    for name in EXAMPLES:
        with open(os.path.join(EXAMPLES_DIR, name)) as source:
            assets.append(gltf_json(json.load(source)))
    assets += [gltf_json(data) for _, data, _ in readable_fixtures()]
    for asset in assets:
        for shape in asset.get("extensions", {}).get("KHR_implicit_shapes", {}).get("shapes", []):
            values = shape[shape["type"]]
            sizes = values.get("size", []) + [values[key] for key in ("radius", "height") if key in values]
            assert all(size > 0 for size in sizes), shape


@pytest.mark.parametrize("shape, message", [
    ({"type": "sphere", "radius": 0.0}, "Body 'b': a sphere with radius 0 cannot be written to glTF"),
    ({"type": "box", "extents": [1.0, -1.0, 1.0]}, "Body 'b': a box with extents 1, -1, 1 cannot be written to glTF"),
    ({"type": "capsule", "radius": -0.5, "length": 1.0},
     "Body 'b': a capsule with radius -0.5 and length 1 cannot be written to glTF"),
    ({"type": "hull", "points": []}, "Body 'b': a hull without points cannot be written to glTF"),
    ({"type": "mesh", "indices": [], "vertices": []}, "Body 'b': a mesh without triangles cannot be written to glTF"),
])
def test_shapes_without_a_glTF_form_are_refused_naming_the_body(shape, message):
    with pytest.raises(ValueError) as error:
        _core.convert_to_gltf({"bodies": {"b": body(shape)}, "constraints": {}})
    assert str(error.value) == message


def test_equal_shapes_share_one_render_mesh():
    document = {"bodies": {"box%d" % i: body({"type": "box", "extents": [1.0, 1.0, 1.0]},
                                             placement=transform((float(i), 0.0, 0.0))) for i in range(50)},
                "constraints": {}}
    asset = gltf_json(document)
    assert len(asset["meshes"]) == 1
    assert {node["mesh"] for node in asset["nodes"]} == {0}


def test_what_a_viewer_edits_wins_over_extras():
    document = {"bodies": {"flat": body({"type": "box", "extents": [2.0, 3.0, 0.0]}),
                           "crate": body({"type": "box", "extents": [1.0, 1.0, 1.0]},
                                         placement=transform((0.0, 1.0, 0.0), rotation((0, 1, 0), 30)))},
                "constraints": {}}
    asset = gltf_json(document)
    crate = next(node for node in asset["nodes"] if node["name"] == "crate")
    crate["translation"] = [5.0, 1.0, 0.0]
    crate["rotation"] = [0.0, 0.0, 0.0, 1.0]
    asset["extensions"]["KHR_implicit_shapes"]["shapes"][0]["box"]["size"] = [2.0, 2.0, 2.0]
    back, _ = _core.convert_from_gltf(json.dumps(asset).encode())
    assert back["bodies"]["crate"]["transform"] == transform((5.0, 1.0, 0.0))
    assert back["bodies"]["crate"]["shape"]["extents"] == [2.0, 2.0, 2.0]
    assert back["bodies"]["flat"]["shape"] == {"type": "box", "extents": [2.0, 3.0, 0.0]}


def hand_written(nodes, shapes, joints=(), materials=(), roots=None):
    """A glTF asset with the physics extensions, nodes given in full; every node a root unless `roots` says."""
    roots = list(range(len(nodes))) if roots is None else roots
    return json.dumps({
        "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": roots}], "nodes": nodes,
        "extensionsUsed": ["KHR_implicit_shapes", "KHR_physics_rigid_bodies"],
        "extensions": {"KHR_implicit_shapes": {"shapes": list(shapes)},
                       "KHR_physics_rigid_bodies": {"physicsMaterials": list(materials), "physicsJoints": list(joints)}},
    }).encode()


def collider_node(name, shape, motion=None):
    physics = {"collider": {"geometry": {"shape": shape}}}
    if motion is not None:
        physics["motion"] = motion
    return {"name": name, "extensions": {"KHR_physics_rigid_bodies": physics}}


CONE = {"type": "cylinder", "cylinder": {"height": 2.0, "radiusTop": 0.0, "radiusBottom": 1.19}}
FRUSTUM = {"type": "cylinder", "cylinder": {"height": 2.0, "radiusTop": 0.5, "radiusBottom": 1.19}}
BALL = {"type": "sphere", "sphere": {"radius": 0.5}}


def test_a_cone_is_read_and_a_tapered_cylinder_refused_naming_its_node():
    data = hand_written([collider_node("Ball", 2, {"mass": 1.0}), collider_node("Frustum", 1, {"mass": 1.0}),
                         collider_node("Cone", 0, {"mass": 1.0})], [CONE, FRUSTUM, BALL])
    with pytest.raises(ValueError) as error:
        _core.convert_from_gltf(data)
    assert str(error.value) == "Node 'Frustum' (#1): a cylinder with radii 1.19 and 0.5 is not supported"
    document, report = _core.convert_from_gltf(data, skip_unsupported=True)
    assert list(document["bodies"]) == ["Ball", "Cone"]
    assert document["bodies"]["Cone"]["shape"] == {"type": "cone", "radius": 1.19, "length": 2.0}
    assert report == {"tapered capsules and cylinders": {"count": 1, "names": ["Frustum"]}}


def test_motions_materials_and_missing_masses():
    data = hand_written([collider_node("still", 0), collider_node("moved", 0, {"isKinematic": True}),
                         collider_node("heavy", 0, {"mass": 0.0}), collider_node("free", 0, {}),
                         dict(collider_node("same", 0), name="free")],
                        [{"type": "box", "box": {"size": [1.0, 2.0, 3.0]}}],
                        materials=[{"dynamicFriction": 0.25, "restitution": 0.5}])
    document, report = _core.convert_from_gltf(data)
    types = {name: (entry["type"], entry["mass"]) for name, entry in document["bodies"].items()}
    assert types == {"still": ("static", 0.0), "moved": ("kinematic", 0.0), "heavy": ("kinematic", 0.0),
                     "node-3": ("dynamic", 6.0), "node-4": ("static", 0.0)}
    # glTF's default friction, as the 32-bit float every document number is.
    assert document["bodies"]["still"]["friction"] == struct.unpack("f", struct.pack("f", 0.6))[0]
    assert report == {"bodies given a mass from their volume": {"count": 1, "names": ["node-3"]}}


def test_a_joint_to_the_world_is_refused_and_a_limited_axis_read_in_degrees():
    joint = {"name": "pin", "extensions": {"KHR_physics_rigid_bodies": {"joint": {"connectedNode": 2, "joint": 0}}}}
    ball = dict(collider_node("Ball", 0, {"mass": 1.0}), children=[1])
    limits_list = [{"angularAxes": [2], "min": -0.5, "max": 0.5}, {"linearAxes": [0], "min": 0.0, "max": 0.0}]
    world = {"name": "anchor"}
    data = hand_written([ball, joint, world], [BALL], joints=[{"limits": limits_list}], roots=[0, 2])
    with pytest.raises(ValueError) as error:
        _core.convert_from_gltf(data)
    assert str(error.value) == "Node 'pin' (#1): a joint attached to the world is not supported"
    floor = collider_node("Floor", 0)
    data = hand_written([ball, joint, floor], [BALL], joints=[{"limits": limits_list}], roots=[0, 2])
    document, _ = _core.convert_from_gltf(data)
    pin = document["constraints"]["pin"]
    assert (pin["body_a_name"], pin["body_b_name"]) == ("Ball", "Floor")
    assert pin["angular_limits"]["upper"][2] == narrowed(28.64788975654116)
    assert pin["linear_limits"] == limits((0.0, -1.0, -1.0), (0.0, 1.0, 1.0))


def test_buffers_of_files_are_given_by_the_caller():
    asset = gltf_json({"bodies": {"rock": body({"type": "hull", "points": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0],
                                                                            [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]})},
                       "constraints": {}})
    uri = asset["buffers"][0]["uri"]
    asset["buffers"][0]["uri"] = "rock.bin"
    data = json.dumps(asset).encode()
    with pytest.raises(ValueError) as error:
        _core.convert_from_gltf(data)
    assert str(error.value) == "Buffer #0: the bytes of its file 'rock.bin' were not given"
    document, _ = _core.convert_from_gltf(data, [base64.b64decode(uri.split(",", 1)[1])])
    assert document["bodies"]["rock"]["shape"]["points"][1] == [1.0, 0.0, 0.0]


def test_glb_header_and_chunks():
    data = _core.convert_to_gltf(MIXED_SCENE)
    magic, version, length, json_length, json_type = struct.unpack_from("<4sIIII", data)
    assert (magic, version, length, json_type) == (b"glTF", 2, len(data), 0x4E4F534A)
    assert json_length % 4 == 0
    bin_length, bin_type = struct.unpack_from("<II", data, 20 + json_length)
    assert bin_type == 0x004E4942 and 28 + json_length + bin_length == len(data)


@pytest.mark.parametrize("data, message", [
    (b"glTF\x01\x00\x00\x00", "Can't parse input as GLB data of glTF 2.0"),
    (b"{}", "Can't parse input as glTF: it has no asset version"),
    (b"BULLET", "Can't parse input as glTF: The JSON document has an improper structure: missing or "
                "superfluous commas, braces, missing keys, etc."),
])
def test_data_that_is_no_gltf_is_refused(data, message):
    with pytest.raises(ValueError) as error:
        _core.convert_from_gltf(data)
    assert str(error.value) == message


def test_only_the_extensions_and_arrays_an_asset_uses_are_written():
    assert gltf_json({"bodies": {}, "constraints": {}}) == {
        "asset": {"version": "2.0", "generator": "morvex-bullet"}, "scene": 0, "scenes": [{}],
        "extras": {"morvex": {"coordinate_system": ["right", "up", "backward"], "bodies": [], "constraints": []}}}
    floor = body({"type": "mesh", "indices": [0, 1, 2], "vertices": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0],
                                                                      [0.0, 0.0, 1.0]]}, "static", 0.0)
    asset = gltf_json({"bodies": {"floor": floor}, "constraints": {}})
    assert asset["extensionsUsed"] == ["KHR_physics_rigid_bodies"]
    assert asset["extensions"] == {"KHR_physics_rigid_bodies": {"physicsMaterials": [
        {"staticFriction": 0.5, "dynamicFriction": 0.5, "restitution": 0, "frictionCombine": "multiply",
         "restitutionCombine": "multiply"}]}}


INEXACT_EXTRAS = ("basis", "shape_basis", "translation", "angular_limits", "linear_limits")


def assert_close(actual, expected, path=""):
    if isinstance(expected, dict):
        assert set(actual) == set(expected), path
        for key in expected:
            assert_close(actual[key], expected[key], path + "/" + key)
    elif isinstance(expected, list):
        assert len(actual) == len(expected), path
        for index, (a, e) in enumerate(zip(actual, expected)):
            assert_close(a, e, "%s/%d" % (path, index))
    elif isinstance(expected, float):
        assert actual == pytest.approx(expected, abs=2e-5), path
    else:
        assert actual == expected, path


def free_axes_alike(limits_value):
    """Free axes (lower above upper) as glTF gives them back: lower 1, upper -1."""
    result = {"lower": list(limits_value["lower"]), "upper": list(limits_value["upper"])}
    for axis in range(3):
        if result["lower"][axis] > result["upper"][axis]:
            result["lower"][axis], result["upper"][axis] = 1.0, -1.0
    return result


@pytest.mark.parametrize("system", SYSTEMS, ids=lambda system: "-".join(system))
def test_glTF_alone_places_bodies_joints_and_limits_where_the_document_has_them(system):
    document = dict(MIXED_SCENE, coordinate_system=system)
    asset = gltf_json(document)
    for node in asset["nodes"]:
        for key in INEXACT_EXTRAS:
            node.get("extras", {}).get("morvex", {}).pop(key, None)
    back, _ = _core.convert_from_gltf(json.dumps(asset).encode())
    expected = expected_document(document)
    for entry in expected["constraints"].values():
        entry["angular_limits"] = free_axes_alike(entry["angular_limits"])
        entry["linear_limits"] = free_axes_alike(entry["linear_limits"])
    assert_close(back, expected)


def test_nested_nodes_and_scale_give_world_placements_and_sizes():
    parent = {"name": "group", "translation": [1.0, 0.0, 0.0], "rotation": [0.0, 0.0, 0.7071067811865476,
                                                                           0.7071067811865476], "children": [1]}
    crate = {"name": "crate", "translation": [0.0, 2.0, 0.0], "children": [2],
             "extensions": {"KHR_physics_rigid_bodies": {"motion": {"mass": 2.0}}}}
    shape = {"name": "crate shape", "scale": [2.0, 3.0, 4.0], "translation": [0.0, 0.0, 0.5],
             "extensions": {"KHR_physics_rigid_bodies": {"collider": {"geometry": {"shape": 0}}}}}
    data = hand_written([parent, crate, shape], [{"type": "box", "box": {"size": [1.0, 1.0, 0.5]}}], roots=[0])
    document, _ = _core.convert_from_gltf(data)
    crate_body = document["bodies"]["crate"]
    assert_close(crate_body["transform"], transform((-1.0, 0.0, 0.0), rotation((0, 0, 1), 90)))
    assert crate_body["shape"] == {"type": "box", "extents": [2.0, 3.0, 2.0],
                                   "transform": transform((0.0, 0.0, 0.5))}


def triangle_normals(data, mesh_index):
    """The normal of each triangle of a GLB's mesh, from its buffer."""
    json_length = struct.unpack_from("<I", data, 12)[0]
    asset = json.loads(data[20:20 + json_length])
    binary = data[28 + json_length:]
    primitive = asset["meshes"][mesh_index]["primitives"][0]

    def values(accessor_index, form, width):
        accessor = asset["accessors"][accessor_index]
        view = asset["bufferViews"][accessor["bufferView"]]
        start = view.get("byteOffset", 0)
        return struct.unpack_from("<%d%s" % (accessor["count"] * width, form), binary, start)
    positions = values(primitive["attributes"]["POSITION"], "f", 3)
    indices = values(primitive["indices"], "I", 1)
    normals = []
    for t in range(0, len(indices), 3):
        a, b, c = ([positions[3 * i + k] for k in range(3)] for i in indices[t:t + 3])
        u, v = [b[k] - a[k] for k in range(3)], [c[k] - a[k] for k in range(3)]
        normals.append([u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]])
    return asset, normals


@pytest.mark.parametrize("system, up", [(["right", "up", "backward"], 1), (["right", "backward", "up"], 2),
                                        (["right", "forward", "up"], 2), (["up", "right", "backward"], 0)])
def test_mesh_triangles_keep_facing_up_through_a_mirror(system, up):
    """Two of the systems are left-handed: mirrored into glTF, their winding is reversed."""
    vertices = [[0.0, 0.0, 0.0], [0.0, 0.0, 0.0], [0.0, 0.0, 0.0]]
    others = [axis for axis in range(3) if axis != up]
    vertices[1][others[0]] = 1.0
    vertices[2][others[1]] = 1.0
    # The triangle's normal, (v1 - v0) x (v2 - v0) in the scene's coordinates, along its up axis.
    indices = [0, 1, 2] if (others[0] + 1) % 3 == others[1] else [0, 2, 1]
    document = {"coordinate_system": system, "constraints": {},
                "bodies": {"floor": body({"type": "mesh", "indices": indices, "vertices": vertices}, "static", 0.0)}}
    asset, normals = triangle_normals(_core.convert_to_gltf(document), 0)
    assert asset["nodes"][0]["name"] == "floor collider"
    assert len(normals) == 1 and normals[0][1] > 0 and normals[0][0] == normals[0][2] == 0


def test_names_of_bullet_data_are_written_as_utf8_or_refused():
    data = patched(fixture("unnamed_body"), b"named\x00", "n\u00e9md".encode("utf-8") + b"\x00")
    assert "n\u00e9md" in gltf_round_trip(data)["bodies"]
    with pytest.raises(UnicodeDecodeError):
        _core.convert_to_gltf(patched(fixture("unnamed_body"), b"named\x00", b"n\xff\xfemd\x00"))


def test_a_collider_nested_deep_below_its_body():
    depth = 100000
    nodes = [{"name": "deep", "children": [1], "extensions": {"KHR_physics_rigid_bodies": {"motion": {"mass": 1.0}}}}]
    nodes += [{"translation": [0.0, 0.001, -0.0], "children": [i + 2]} for i in range(depth)]
    nodes.append({"extensions": {"KHR_physics_rigid_bodies": {"collider": {"geometry": {"shape": 0}}}}})
    document, _ = _core.convert_from_gltf(hand_written(nodes, [BALL], roots=[0]))
    assert document["bodies"]["deep"]["shape"]["transform"]["translation"][1] == pytest.approx(100.0)


def bullet_inertia(source, path):
    """Name -> the local inertia Bullet's importer gives each body of the source written as .bullet."""
    with open(path, "wb") as file:
        file.write(module.convert_from_json(source))
    stepped_world = os.path.join(BUILD_DIR, "tests", "cpp", "stepped_world")
    result = subprocess.run([stepped_world, path, "0", "poses"], stdout=subprocess.PIPE, check=True,
                            universal_newlines=True)
    # Bullet keeps the inverse, whose inverse may be a float's last bit off.
    return {line.split()[0]: pytest.approx([float(value) for value in line.split()[-3:]], rel=1e-6)
            for line in result.stdout.splitlines()[1:]}


def test_motions_say_bullets_mass_properties_and_no_mass_of_0(tmp_path):
    # Z up: the scene's axes x, y, z are glTF's x, -z, y, and a capsule along x is turned onto y.
    document = {"coordinate_system": ["right", "forward", "up"], "bodies": {
        "pill": body({"type": "capsule", "radius": 0.25, "length": 1.0, "axis": "x"}, mass=0.75),
        "crate": body({"type": "box", "extents": [1.0, 2.0, 3.0]}, mass=12.5,
                      placement=transform((3.0, 0.0, 0.0), rotation((0.0, 0.0, 1.0), 30.0))),
        "lift": body({"type": "box", "extents": [2.0, 0.1, 2.0]}, "kinematic", 0.0, placement=transform((6, 0, 0))),
        "stuck": body({"type": "sphere", "radius": 0.5}, mass=0.0, placement=transform((9.0, 0.0, 0.0))),
        "floor": body({"type": "mesh", "vertices": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0]],
                       "indices": [0, 1, 2]}, "static", 0.0),
    }, "constraints": {}}
    asset = gltf_json(document)
    motions = {node["name"]: node["extensions"]["KHR_physics_rigid_bodies"].get("motion") for node in asset["nodes"]
               if "KHR_physics_rigid_bodies" in node.get("extensions", {})}
    # A dynamic body of mass 0 comes from .bullet files only: the .bullet writer refuses it.
    movable = dict(document, bodies={name: entry for name, entry in document["bodies"].items() if name != "stuck"})
    inertia = bullet_inertia(movable, str(tmp_path / "scene.bullet"))
    # The pill's own node: the capsule's axis, scene x, is glTF x, so its inertia stays in that order.
    assert motions["pill"] == {"mass": 0.75, "inertiaDiagonal": inertia["pill"], "centerOfMass": [0, 0, 0]}
    x, y, z = inertia["crate"].expected
    assert motions["crate"] == {"mass": 12.5, "inertiaDiagonal": pytest.approx([x, z, y], rel=1e-6),
                                "centerOfMass": [0, 0, 0]}
    assert motions["lift"] == {"isKinematic": True} and motions["stuck"] == {"isKinematic": True}
    assert motions["floor"] is None
    assert gltf_round_trip(document) == expected_document(document)


def test_a_mesh_collider_named_by_its_mesh_alone_reads_as_by_its_node():
    document = {"bodies": {"floor": body({"type": "mesh", "vertices": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0],
                                                                        [0.0, 0.0, -1.0]], "indices": [0, 1, 2]},
                                         "static", 0.0)}, "constraints": {}}
    asset = gltf_json(document)
    for node in asset["nodes"]:
        node.get("extensions", {}).get("KHR_physics_rigid_bodies", {}).get("collider", {}).get("geometry", {}).pop(
            "node", None)
    back, report = _core.convert_from_gltf(json.dumps(asset).encode())
    assert report == {} and back == expected_document(document)


def blender_like():
    """As Blender writes bodies: unit shapes of size 2 on nodes that carry the scale."""
    floor = dict(collider_node("Floor", 0), scale=[5.0, 0.1, 5.0])
    cube = dict(collider_node("Cube", 0, {"mass": 1.0}), translation=[0.0, 1.0, 0.0], scale=[0.5, 0.5, 0.5])
    return hand_written([floor, cube], [{"type": "box", "box": {"size": [2.0, 2.0, 2.0]}}])


def test_node_scale_goes_into_the_sizes_and_bullet_rests_the_body_on_its_floor(tmp_path):
    document, report = _core.convert_from_gltf(blender_like())
    assert report == {}
    assert [document["bodies"][name]["shape"]["extents"] for name in ("Floor", "Cube")] == [[10.0, 0.2, 10.0],
                                                                                          [1.0, 1.0, 1.0]]
    assert all(is_identity_transform(dict(entry["transform"], translation=[0.0, 0.0, 0.0]))
               for entry in document["bodies"].values())
    path = str(tmp_path / "blender.bullet")
    with open(path, "wb") as file:
        file.write(module.convert_from_json(document))
    stepped_world = os.path.join(BUILD_DIR, "tests", "cpp", "stepped_world")
    result = subprocess.run([stepped_world, path, "2"], stdout=subprocess.PIPE, check=True, universal_newlines=True)
    cube = [line.split() for line in result.stdout.splitlines() if line.startswith("Cube ")][0]
    # On the floor's top (0.1) with its half size 0.5, less Bullet's contact margin.
    assert 0.55 < float(cube[2]) < 0.61


def test_a_sphere_scaled_unevenly_is_refused_naming_its_node():
    data = hand_written([dict(collider_node("Egg", 0, {"mass": 1.0}), scale=[1.0, 2.0, 1.0]),
                         collider_node("Floor", 1)], [BALL, {"type": "box", "box": {"size": [4.0, 0.1, 4.0]}}])
    with pytest.raises(ValueError) as error:
        _core.convert_from_gltf(data)
    assert str(error.value) == "Node 'Egg' (#0): a sphere scaled unevenly (1, 2, 1) is not supported"
    document, report = _core.convert_from_gltf(data, skip_unsupported=True)
    assert list(document["bodies"]) == ["Floor"]
    assert report == {"spheres scaled unevenly": {"count": 1, "names": ["Egg"]}}


def test_every_body_node_draws_its_whole_body_in_its_own_frame():
    # A 1 x 2 x 3 box lifted by 1 and turned a quarter about y: 3 wide, 2 high, 1 deep.
    offset_box = {"type": "box", "extents": [1.0, 2.0, 3.0], "transform": transform((0.0, 1.0, 0.0),
                                                                                     rotation((0, 1, 0), 90))}
    document = {"bodies": {"lifted": body(offset_box), "pill": body(
        {"type": "capsule", "radius": 0.5, "length": 1.0, "axis": "x"}, "static", 0.0)}, "constraints": {}}
    asset = gltf_json(document)
    nodes = {node["name"]: node for node in asset["nodes"]}
    for name in document["bodies"]:
        assert "mesh" in nodes[name] and "mesh" not in nodes[name + " shape"], name
    bounds = asset["accessors"][asset["meshes"][nodes["lifted"]["mesh"]]["primitives"][0]["attributes"]["POSITION"]]
    assert (bounds["min"], bounds["max"]) == (pytest.approx([-1.5, 0.0, -0.5], abs=1e-6),
                                              pytest.approx([1.5, 2.0, 0.5], abs=1e-6))
    pill = asset["accessors"][asset["meshes"][nodes["pill"]["mesh"]]["primitives"][0]["attributes"]["POSITION"]]
    # The capsule runs along x, as in the document: 2 long, 1 thick.
    assert (pill["min"], pill["max"]) == (pytest.approx([-1.0, -0.5, -0.5], abs=1e-6),
                                          pytest.approx([1.0, 0.5, 0.5], abs=1e-6))
    assert gltf_round_trip(document) == expected_document(document)

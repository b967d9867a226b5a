"""glTF of what physics-02 holds beyond physics-01: each shape kind and body field exported,
imported and equal to the document, in its order; the glTF forms the clients read (a cone as a
cylinder of top radius 0, planes, colliders under the body, triggers, collision systems,
velocities); what glTF cannot say exactly warned of; .bullet input read as physics-02."""
import copy
import json
import os
import sys
import warnings

import pytest

from morvex_bullet import _core
import morvex_bullet
from scene_files import EXAMPLES, fixture_path, run

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "gltf_clients"))

import world_scenes  # noqa: E402

SCENES = world_scenes.all_scenes()
PHYSICS_02 = world_scenes.PHYSICS_02
PHYSICS_01 = "http://morvex.example/schemas/physics-01.json"
FILTER_WARNING = ("Body 'parked': its collision filter group 3 has several bits or none, which glTF's collision "
                  "systems cannot say (Bullet collides on any shared bit): the filter is kept in extras only")


def exported(document):
    """The glTF JSON of the document and the warnings its export gave."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        text = _core.convert_to_gltf(document, binary=False)
    return json.loads(text), [str(warning.message) for warning in caught]


def nodes_named(asset):
    return {node["name"]: node for node in asset["nodes"] if "name" in node}


def physics(node):
    return node["extensions"]["KHR_physics_rigid_bodies"]


@pytest.mark.parametrize("name", sorted(SCENES))
def test_each_new_kind_comes_back_equal_in_its_order(name):
    document = SCENES[name]
    asset, caught = exported(document)
    assert caught == ([FILTER_WARNING] if name.startswith("records") else [])
    back, report = _core.convert_from_gltf(json.dumps(asset).encode())
    assert report == {}
    assert back == document
    assert list(back["bodies"]) == list(document["bodies"])
    # Bullet builds the same world from both.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        assert morvex_bullet.to_bullet(back) == morvex_bullet.to_bullet(document)


def test_only_a_physics_02_scene_is_marked_as_one():
    asset, _ = exported(world_scenes.scene(world_scenes.COORDINATE_SYSTEMS["y-up"], {}))
    assert asset["extras"]["morvex"]["schema"] == "physics-02"
    plain = {"bodies": {"b": world_scenes.body("static", [0.0, 0.0, 0.0], {"type": "sphere", "radius": 1.0})},
             "constraints": {}}
    asset, _ = exported(plain)
    assert "schema" not in asset["extras"]["morvex"] and "world" not in asset["extras"]["morvex"]
    assert _core.convert_from_gltf(json.dumps(asset).encode())[0]["$schema"] == PHYSICS_01


def implicit_shape(asset, node):
    geometry = physics(node)["collider"]["geometry"] if "collider" in physics(node) else physics(node)["trigger"]["geometry"]
    return asset["extensions"]["KHR_implicit_shapes"]["shapes"][geometry["shape"]]


def test_cones_and_planes_are_implicit_shapes_placed_on_a_child_node():
    asset, _ = exported(SCENES["shapes-02-z-up"])
    nodes = nodes_named(asset)
    # Bullet's cone has its tip along +axis; glTF's cylinder of top radius 0 along its node's +y.
    assert implicit_shape(asset, nodes["cone x shape"]) == {
        "type": "cylinder", "cylinder": {"height": 1.5, "radiusTop": 0, "radiusBottom": 0.5}}
    assert implicit_shape(asset, nodes["floor shape"]) == {"type": "plane", "plane": {}}
    # The z-up floor's normal is glTF's y: the plane's node is only moved down to it.
    assert nodes["floor shape"]["translation"] == [0, -1, 0] and "rotation" not in nodes["floor shape"]
    assert nodes["floor"]["extras"]["morvex"]["normal"] == [0, 0, 1]


def test_multi_spheres_and_compounds_are_colliders_under_the_body():
    asset, _ = exported(SCENES["compounds-y-up"])
    nodes = nodes_named(asset)
    cart = nodes["cart"]
    assert [asset["nodes"][child]["name"] for child in cart["children"]] == ["cart shape %d" % k for k in range(1, 7)]
    assert "collider" not in physics(cart) and physics(cart)["motion"]["mass"] == 1
    assert nodes["cart shape 1"]["extensions"]["KHR_physics_rigid_bodies"]["collider"]["physicsMaterial"] == 0
    # The inner compound's sphere, placed through both compounds.
    assert nodes["cart shape 5"]["translation"] == [0, 1.5, -0.5]
    # The spheres of multi-spheres among a compound's children, each at its centre times the
    # multi-sphere's scaling, of its radius times the largest component, placed through the
    # multi-sphere's transform and every compound above it.
    beads = [nodes["bead chain shape %d" % k] for k in (2, 3, 4)]
    assert [bead["translation"] for bead in beads] == [[0, 0.5, 0], [1.75, -0.75, -0.75], [0.75, -0.25, 0.25]]
    assert [implicit_shape(asset, bead)["sphere"]["radius"] for bead in beads] == [0.25, 0.5, 1]
    asset, _ = exported(SCENES["shapes-02-y-up"])
    nodes = nodes_named(asset)
    assert [nodes["beads shape %d" % k]["translation"] for k in (1, 2)] == [[0, 1, 0], [0, -1, 0.25]]
    assert [implicit_shape(asset, nodes["beads shape %d" % k])["sphere"]["radius"] for k in (1, 2)] == [0.5, 1]


def test_sensors_filters_and_velocities_in_glTFs_own_members():
    asset, _ = exported(SCENES["records-z-up"])
    nodes = nodes_named(asset)
    assert set(physics(nodes["sensor"])) == {"trigger"} and "physicsMaterial" not in physics(nodes["sensor"])["trigger"]
    filters = asset["extensions"]["KHR_physics_rigid_bodies"]["collisionFilters"]
    thrown = physics(nodes["thrown"])
    assert filters[thrown["collider"]["collisionFilter"]] == {
        "collisionSystems": ["bit-3"], "notCollideWithSystems": ["bit-3"]}
    carried = physics(nodes["carried"])["collider"]
    assert filters[carried["collisionFilter"]] == {"collisionSystems": ["bit-1"],
                                                   "collideWithSystems": ["bit-0", "bit-2"]}
    assert "collisionFilter" not in physics(nodes["parked"])["collider"]
    assert nodes["parked"]["extras"]["morvex"]["collision_filter_group"] == 3
    # Scene (x, y, z) of z-up is glTF's (x, z, -y).
    assert (thrown["motion"]["linearVelocity"], thrown["motion"]["angularVelocity"]) == ([1, -3, -2], [0.5, -0.25, 0])
    asset, _ = exported(SCENES["records-left-handed"])
    motion = physics(nodes_named(asset)["thrown"])["motion"]
    # Mirrored: z flips, and a turn turns the other way.
    assert (motion["linearVelocity"], motion["angularVelocity"]) == ([1, 2, 3], [-0.5, 0, -0.25])


def test_a_collider_a_viewer_moved_reads_as_a_compound_of_what_the_file_says():
    asset, _ = exported(SCENES["compounds-y-up"])
    nodes = nodes_named(asset)
    nodes["cart shape 1"]["translation"] = [0.0, -2.0, 0.0]
    back, _ = _core.convert_from_gltf(json.dumps(asset).encode())
    children = back["bodies"]["cart"]["shape"]["children"]
    assert len(children) == 6 and all(child["shape"]["type"] != "compound" for child in children)
    assert children[0]["transform"]["translation"] == [0.0, -2.0, 0.0]
    assert children[4] == {"transform": world_scenes.transform((0.0, 1.5, -0.5)),
                           "shape": {"type": "sphere", "radius": 0.25}}
    nodes["bead chain shape 4"]["translation"] = [0.0, 0.0, 0.0]
    back, _ = _core.convert_from_gltf(json.dumps(asset).encode())
    children = back["bodies"]["bead chain"]["shape"]["children"]
    assert [child["shape"] for child in children[1:]] == [{"type": "sphere", "radius": radius}
                                                         for radius in (0.25, 0.5, 1.0, 0.5)]
    assert children[3]["transform"]["translation"] == [0.0, 0.0, 0.0]


BOX = {"type": "box", "extents": [1.0, 1.0, 1.0]}


@pytest.mark.parametrize("shape, message", [
    ({"type": "compound", "children": []}, "Body 'b': a compound without children cannot be written to glTF"),
    ({"type": "multi_sphere", "spheres": []}, "Body 'b': a multi-sphere without spheres cannot be written to glTF"),
    ({"type": "cone", "radius": 0.5, "length": 0.0},
     "Body 'b': a cone with radius 0.5 and length 0 cannot be written to glTF"),
])
def test_a_shape_glTF_has_no_form_for_is_refused_naming_the_body(shape, message):
    document = world_scenes.scene(["right", "up", "backward"], {"b": world_scenes.body("dynamic", [0.0, 0.0, 0.0], shape)})
    with pytest.raises(ValueError) as raised:
        _core.convert_to_gltf(document)
    assert str(raised.value) == message


def test_bullet_input_is_exported_as_physics_02_unless_asked_for_physics_01(tmp_path):
    document = copy.deepcopy(SCENES["shapes-02-y-up"])
    source = tmp_path / "shapes.bullet"
    source.write_bytes(morvex_bullet.to_bullet(document))
    result = run("to-gltf", str(source), "-o", str(tmp_path / "shapes.glb"))
    assert (result.returncode, result.stderr) == (0, b"")
    back = morvex_bullet.load(str(tmp_path / "shapes.glb"))
    assert back == morvex_bullet.to_json(source.read_bytes())
    assert list(back["bodies"]) == list(document["bodies"])
    plain = tmp_path / "plain.bullet"
    plain.write_bytes(morvex_bullet.to_bullet(morvex_bullet.load(EXAMPLES[0])))
    for schema, expected in (("physics-02", PHYSICS_02), ("physics-01", PHYSICS_01)):
        outcome, = morvex_bullet.convert_files([str(plain)], str(tmp_path / schema), to="gltf", schema=schema)
        assert outcome.error is None
        assert morvex_bullet.load(str(tmp_path / schema / "plain.glb"))["$schema"] == expected
    hinge = tmp_path / "hinge.bullet"
    hinge.write_bytes(open(fixture_path("hinge"), "rb").read())
    result = run("to-gltf", "--schema", "physics-01", "--skip-unsupported", str(hinge), "-o", str(tmp_path / "h.glb"))
    assert result.returncode == 0
    assert morvex_bullet.load(str(tmp_path / "h.glb"))["constraints"] == {}
    # Read as physics-02, the hinge is a joint of its own kind.
    result = run("to-gltf", str(hinge), "-o", str(tmp_path / "h02.glb"))
    assert (result.returncode, result.stderr) == (0, b"")
    assert morvex_bullet.load(str(tmp_path / "h02.glb")) == morvex_bullet.to_json(hinge.read_bytes())


GLTF_DIRECTIONS = {"right": [1, 0, 0], "up": [0, 1, 0], "backward": [0, 0, 1], "forward": [0, 0, -1]}


def turned_y(rotation):
    """glTF's y turned by the unit quaternion [x, y, z, w]."""
    x, y, z, w = rotation
    return [2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)]


@pytest.mark.parametrize("system_name", sorted(world_scenes.COORDINATE_SYSTEMS))
def test_a_cones_tip_points_along_its_axis_in_glTF(system_name):
    system = world_scenes.COORDINATE_SYSTEMS[system_name]
    nodes = nodes_named(exported(SCENES["shapes-02-%s" % system_name])[0])
    for axis in range(3):
        # Where the cone needs no turn it is the body's own collider; the bodies are not turned.
        name = "cone %s" % "xyz"[axis]
        tip = turned_y(nodes.get(name + " shape", nodes[name]).get("rotation", [0, 0, 0, 1]))
        assert [round(value, 12) + 0.0 for value in tip] == GLTF_DIRECTIONS[system[axis]]


def node_scale(node):
    """The diagonal of a node's matrix, or [1, 1, 1]."""
    matrix = node.get("matrix")
    return [1, 1, 1] if matrix is None else [matrix[0], matrix[5], matrix[10]]


def test_scaled_shapes_are_glTFs_at_the_size_Bullet_collides_with():
    asset, _ = exported(SCENES["scaled-z-up"])
    nodes = nodes_named(asset)
    # A sphere collides with its radius times the scaling's x; a cone with its height times the
    # axis's component and its radius times the mean of the other two.
    assert implicit_shape(asset, nodes["ball"]) == {"type": "sphere", "sphere": {"radius": 0.75}}
    assert implicit_shape(asset, nodes["squashed ball"]) == {"type": "sphere", "sphere": {"radius": 1}}
    assert implicit_shape(asset, nodes["spike shape"]) == {
        "type": "cylinder", "cylinder": {"height": 2, "radiusTop": 0, "radiusBottom": 1}}
    assert implicit_shape(asset, nodes["rattle shape 1"]) == {"type": "sphere", "sphere": {"radius": 0.5}}
    assert implicit_shape(asset, nodes["rattle shape 2"]) == {
        "type": "cylinder", "cylinder": {"height": 0.25, "radiusTop": 0, "radiusBottom": 0.5}}
    # A box's, cylinder's and capsule's sizes are scaled already: no scale on their nodes.
    assert implicit_shape(asset, nodes["crate"]) == {"type": "box", "box": {"size": [2, 0.5, 1]}}
    assert implicit_shape(asset, nodes["drum"]) == {
        "type": "cylinder", "cylinder": {"height": 3, "radiusTop": 1, "radiusBottom": 1}}
    assert "matrix" not in nodes["pill shape"] and "matrix" not in nodes["crate"] and "matrix" not in nodes["drum"]
    assert nodes["ball"]["extras"]["morvex"] == {"radius": 0.5, "scaling": [1.5, 1.5, 1.5]}
    # Scene (x, y, z) of z-up is glTF's (x, z, -y): a scaled BVH mesh is scaled by its scaling
    # times its mesh's, a GImpact mesh by its own, which replaces its mesh's.
    assert node_scale(nodes["instanced ramp shape"]) == [2, 3, 2]
    assert node_scale(nodes["cut ramp shape"]) == [0.5, 0.5, 0.5]
    assert node_scale(nodes["wedge shape"]) == [2, 1, 1]
    assert "fixed wedge shape" not in nodes
    assert nodes["instanced ramp"]["extras"]["morvex"] == {
        "margin": 0.125, "scaling": [2, 1, 3], "scaled_bvh": True, "mesh_scaling": [1, 2, 1], "body": True}
    assert nodes["wedge"]["extras"]["morvex"] == {
        "shape": "mesh", "margin": 0.25, "scaling": [2, 1, 1], "gimpact": True, "mesh_scaling": [1, 3, 1]}


def test_local_inertia_is_the_motions_inertia_diagonal_and_collision_objects_are_marked():
    asset, _ = exported(SCENES["scaled-z-up"])
    nodes = nodes_named(asset)
    assert physics(nodes["flywheel"])["motion"] == {"mass": 2, "inertiaDiagonal": [0.5, 0.5, 1],
                                                    "centerOfMass": [0, 0, 0]}
    assert nodes["flywheel"]["extras"]["morvex"]["local_inertia"] == [0.5, 1, 0.5]
    # A moment of 0 is infinite to Bullet and to the extension, whose schema forbids it.
    assert physics(nodes["gyroscope"])["motion"] == {"mass": 1, "centerOfMass": [0, 0, 0]}
    assert nodes["gyroscope"]["extras"]["morvex"] == {"local_inertia": [0, 0.25, 0]}
    assert "motion" not in physics(nodes["wall"])
    assert nodes["wall"]["extras"]["morvex"] == {"rolling_friction": 0.125, "collision_flags": 9,
                                                 "collision_object": True}


@pytest.mark.parametrize("motion, expected", [
    # Another writer's inertia in the body's axes is Bullet's local inertia.
    ({"inertiaDiagonal": [0.75, 0.5, 0.25]}, [0.75, 0.25, 0.5]),
    ({"inertiaDiagonal": [0.75, 0.5, 0.25], "inertiaOrientation": [0, 0, 0, 1]}, [0.75, 0.25, 0.5]),
    ({"inertiaDiagonal": [0.75, 0.5, 0.25], "inertiaOrientation": [0, 0, 0, -1]}, [0.75, 0.25, 0.5]),
    # Turned from the body's axes, it is not Bullet's: the shape's own inertia.
    ({"inertiaDiagonal": [0.75, 0.5, 0.25], "inertiaOrientation": [0, 0.7071068, 0, 0.7071068]}, None),
    ({}, None),
    # The shape's own, as another writer computed it in doubles.
    ({"inertiaDiagonal": [0.5104166666666666, 0.5104166666666666, 1.0]}, None),
])
def test_a_foreign_inertia_diagonal_reads_as_local_inertia_where_it_is_bullets(motion, expected):
    asset, _ = exported(SCENES["scaled-z-up"])
    flywheel = nodes_named(asset)["flywheel"]
    del flywheel["extras"]["morvex"]["local_inertia"]
    physics(flywheel)["motion"] = dict({"mass": 2}, **motion)
    back, report = _core.convert_from_gltf(json.dumps(asset).encode())
    assert report == {}
    assert back["bodies"]["flywheel"].get("local_inertia") == expected


def test_a_viewers_resize_of_a_scaled_shape_wins_over_the_extras():
    asset, _ = exported(SCENES["scaled-y-up"])
    nodes = nodes_named(asset)
    implicit_shape(asset, nodes["ball"])["sphere"]["radius"] = 2.0
    nodes["wedge shape"]["matrix"][0] = 4.0
    back, _ = _core.convert_from_gltf(json.dumps(asset).encode())
    assert back["bodies"]["ball"]["shape"] == {"type": "sphere", "radius": 2.0}
    wedge = back["bodies"]["wedge"]["shape"]
    assert "scaling" not in wedge and "mesh_scaling" not in wedge and wedge["gimpact"] is True
    assert wedge["vertices"][0] == [2.0, 0.0, 0.0]


def test_a_constraints_record_head_is_kept_in_its_joints_extras():
    document = copy.deepcopy(SCENES["scaled-z-up"])
    asset, _ = exported(document)
    constraint = nodes_named(asset)["axle"]["extras"]["morvex"]["constraint"]
    head = {key: constraint[key] for key in (
        "debug_draw_size", "user_constraint_type", "user_constraint_id", "needs_feedback", "applied_impulse")}
    assert head == {"debug_draw_size": 0.25, "user_constraint_type": 7, "user_constraint_id": -3,
                    "needs_feedback": True, "applied_impulse": -1.5}
    back, _ = _core.convert_from_gltf(json.dumps(asset).encode())
    assert back["constraints"]["axle"] == document["constraints"]["axle"]


VERSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures", "bullet-versions", "corpus")


@pytest.mark.parametrize("path", [fixture_path(name) for name in (
    "scaled_uniform", "scaled_non_uniform", "scaled_non_uniform_axial", "collision_objects")] + [
    os.path.join(VERSIONS, version, "float-32", "scaled.bullet") for version in ("2.82", "2.89", "3.25")])
def test_scaled_shapes_and_collision_objects_of_bullets_files_come_back_through_glTF(path):
    with open(path, "rb") as source:
        data = source.read()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        document = morvex_bullet.to_json(data)
        back, report = _core.convert_from_gltf(_core.convert_to_gltf(document))
        assert back == document and report == {}
        assert morvex_bullet.to_bullet(back) == morvex_bullet.to_bullet(document)


def test_a_filter_glTF_cannot_say_is_warned_of_by_the_package_and_the_command_line(tmp_path):
    document = SCENES["records-y-up"]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        morvex_bullet.to_gltf(document)
        morvex_bullet.save(document, str(tmp_path / "saved.glb"))
    # Each warning names the line that asked for the glTF.
    assert [(warning.category, str(warning.message), warning.filename) for warning in caught] == [
        (morvex_bullet.DocumentWarning, FILTER_WARNING, __file__)] * 2
    source = tmp_path / "records.json"
    source.write_text(json.dumps(document))
    result = run("to-gltf", str(source))
    assert (result.returncode, result.stdout, result.stderr.decode()) == (
        0, b"", "%s: warning: %s\n" % (source, FILTER_WARNING))
    assert morvex_bullet.load(str(tmp_path / "records.glb")) == document


@pytest.mark.parametrize("given, message", [
    ("lines", "warnings must be a list or None, not str"), ((), "warnings must be a list or None, not tuple")])
def test_the_writers_warnings_go_to_a_list_or_nowhere_else(given, message):
    with pytest.raises(TypeError) as raised:
        _core.convert_to_gltf(SCENES["records-y-up"], warnings=given)
    assert str(raised.value) == message

"""What glTF import gives is a document to_bullet takes, or a ValueError naming the node: names
made unique and non-empty, colliders a scale of zero disables left out, and the flat meshes,
meshes of no points, shapes of no size, flat scales and massless flat shapes no Bullet body can
be made of refused."""
import pytest

import _morvex_bullet_api as module
from morvex_bullet import _core
import gltf_files
import morvex_bullet
from gltf_files import collider, floor, joint_between, linear


def glb_of(build):
    """The GLB of a file build writes."""
    gltf = gltf_files.GltfFile()
    build(gltf)
    return gltf_files.glb(gltf.finished(None), bytes(gltf.data))


def imported(build):
    return _core.convert_from_gltf(glb_of(build))


def through_bullet(document):
    """The document as Bullet's importer reads it back from to_bullet's data."""
    return module.convert_to_json(module.convert_from_json(document))


def unit_box(gltf, size=(1.0, 1.0, 1.0)):
    return gltf.shape("box", size=list(size))


def names(gltf):
    """A node of the name another node's index would give, an empty name, no name, and joints
    named likewise."""
    box = unit_box(gltf)
    gltf.node("node-2", physics={"motion": {"mass": 1.0}, "collider": collider(box)})
    gltf.node("", translation=[2.0, 0.0, 0.0], physics={"motion": {"mass": 1.0}, "collider": collider(box)})
    gltf.node(None, translation=[4.0, 0.0, 0.0], physics={"motion": {"mass": 1.0}, "collider": collider(box)})
    joint = gltf.top("physicsJoints", {"limits": [linear(0, 0.0, 0.0)]})
    gltf.node("", parent=0, physics={"joint": {"connectedNode": 1, "joint": joint}})
    gltf.node("node-3", parent=1, physics={"joint": {"connectedNode": 2, "joint": joint}})


def test_nodes_without_a_name_of_their_own_get_unique_ones():
    document, report = imported(names)
    assert (sorted(document["bodies"]), sorted(document["constraints"]), report) == (
        ["node-1", "node-2", "node-2-2"], ["node-3", "node-3-2"], {})
    back = through_bullet(document)
    assert sorted(back["bodies"]) == sorted(document["bodies"])
    assert {name: (c["body_a_name"], c["body_b_name"]) for name, c in back["constraints"].items()} == {
        "node-3": ("node-1", "node-2-2"), "node-3-2": ("node-2", "node-1")}


def vanished(gltf):
    """A body scaled to nothing, joined to the floor, and a body with a second collider that is."""
    floor(gltf)
    gltf.node("Gone", scale=[0.0, 0.0, 0.0], physics={"motion": {"mass": 1.0}, "collider": collider(unit_box(gltf))})
    joint_between(gltf, "Hinge", [linear(0, 0.0, 0.0)])
    crate = gltf.node("Crate", translation=[0.0, 3.0, 0.0], physics={"motion": {"mass": 2.0}})
    gltf.node("Crate box", parent=crate, physics={"collider": collider(unit_box(gltf))})
    gltf.node("Crate ghost", parent=crate, scale=[0.0, 0.0, 0.0], physics={"collider": collider(unit_box(gltf))})


def test_colliders_under_a_scale_of_zero_on_all_axes_are_disabled():
    document, report = imported(vanished)
    assert report == {"bodies whose colliders a scale of zero disables": {"count": 1, "names": ["Gone"]},
                      "joints on bodies left out": {"count": 1, "names": ["Hinge"]}}
    assert (sorted(document["bodies"]), document["constraints"]) == (["Crate", "Floor"], {})
    back = through_bullet(document)
    assert back["bodies"]["Crate"]["shape"]["extents"] == [1.0, 1.0, 1.0]
    assert back["bodies"]["Crate"]["mass"] == 2.0
    with pytest.warns(morvex_bullet.LeftOutWarning) as caught:
        assert morvex_bullet.from_gltf(glb_of(vanished)) == document
    assert [str(warning.message) for warning in caught] == [
        "left out: bodies whose colliders a scale of zero disables 1 (Gone); joints on bodies left out 1 (Hinge)"]


def flattened_body(gltf):
    floor(gltf)
    gltf.node("Plank", scale=[1.0, 0.0, 1.0], physics={"motion": {"mass": 1.0}, "collider": collider(unit_box(gltf))})


def flattened_group(gltf):
    floor(gltf)
    group = gltf.node("Group", scale=[0.0, 1.0, 0.0])
    gltf.node("Plank", parent=group, rotation=gltf_files.TURN_ABOUT_DIAGONAL, physics={
        "motion": {"mass": 1.0}, "collider": collider(unit_box(gltf))})


def tiny_jointed_body(gltf):
    floor(gltf)
    gltf.node("Block", scale=[1e-16] * 3, physics={"motion": {"mass": 1.0}, "collider": collider(unit_box(gltf))})
    joint_between(gltf, "Hinge", [linear(0, 0.0, 0.0)])


def massless_plate(gltf):
    floor(gltf)
    gltf.node("Plate", physics={"motion": {}, "collider": collider(unit_box(gltf, (1.0, 0.0, 1.0)))})


SQUARE = [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 0.0, 1.0], [1.0, 0.0, 1.0]]


def massless_flat_hull(gltf):
    floor(gltf)
    gltf.node("Sheet", mesh=gltf.mesh(SQUARE, [0, 1, 2, 1, 3, 2], gltf_files.UNSIGNED_BYTE),
              physics={"motion": {}, "collider": collider(node=1, convex_hull=True)})


def mesh_of_mode(mode):
    def build(gltf):
        floor(gltf)
        mesh = gltf.mesh(SQUARE, [0, 1, 2, 3], gltf_files.UNSIGNED_BYTE)
        gltf.json["meshes"][mesh]["primitives"][0]["mode"] = mode
        gltf.node("Wire", mesh=mesh, physics={"collider": collider(node=1, convex_hull=False)})
    build.__name__ = "mesh_of_mode_%d" % mode
    return build


def mesh_of_indices(*index_lists):
    """A static triangle mesh of the square, a primitive per index list."""
    def build(gltf):
        floor(gltf)
        mesh = gltf.mesh(SQUARE, index_lists[0], gltf_files.UNSIGNED_BYTE)
        for indices in index_lists[1:]:
            more = gltf.mesh(SQUARE, indices, gltf_files.UNSIGNED_BYTE)
            gltf.json["meshes"][mesh]["primitives"] += gltf.json["meshes"].pop(more)["primitives"]
        gltf.node("Wire", mesh=mesh, physics={"collider": collider(node=1, convex_hull=False)})
    build.__name__ = "mesh_of_indices_" + "_".join(str(len(indices)) for indices in index_lists)
    return build


def test_a_primitive_holds_whole_triangles_only():
    document, _ = imported(mesh_of_indices([0, 1, 2, 3], [1, 3, 2]))
    shape = through_bullet(document)["bodies"]["Wire"]["shape"]
    assert (shape["indices"], shape["vertices"]) == ([0, 1, 2, 5, 7, 6], SQUARE + SQUARE)


def shape_of_no_size(kind, **sizes):
    def build(gltf):
        floor(gltf)
        gltf.node("Pebble", physics={"motion": {"mass": 1.0}, "collider": collider(gltf.shape(kind, **sizes))})
    build.__name__ = "%s_of_no_size" % kind
    return build


def hull_without_points(gltf):
    """A primitive without POSITION: a mesh of no vertices."""
    floor(gltf)
    mesh = gltf.mesh(SQUARE, [0, 1, 2], gltf_files.UNSIGNED_BYTE)
    del gltf.json["meshes"][mesh]["primitives"][0]["attributes"]["POSITION"]
    gltf.node("Rock", mesh=mesh, physics={"motion": {"mass": 1.0}, "collider": collider(node=1, convex_hull=True)})


def written_as(shape, corners, **extras):
    """A static body whose mesh this writer's extras say is the flat form of a shape, over the corners given."""
    def build(gltf):
        floor(gltf)
        gltf.node("Sign", mesh=gltf.mesh(corners, [0, 1, 2, 1, 3, 2], gltf_files.UNSIGNED_BYTE),
                  extras={"morvex": dict(shape=shape, **extras)},
                  physics={"collider": collider(node=1, convex_hull=False)})
    build.__name__ = "%s_over_%s" % (shape, "_".join("%g" % sum(map(abs, corner)) for corner in corners))
    return build


LINE = [[0.0, 0.0, 0.0], [0.0, 3.0, 0.0], [0.0, 0.0, 0.0], [0.0, 3.0, 0.0]]
POINT = [[1.0, 2.0, 3.0]] * 4

REFUSED = [
    (flattened_body, "Node 'Plank' (#1): its collider is under a scale of zero on some axes but not all"),
    (flattened_group, "Node 'Plank' (#2): its collider is under a scale of zero on some axes but not all"),
    (massless_plate, "Node 'Plate' (#1): its motion has no mass, and its shape no volume to give one"),
    (massless_flat_hull, "Node 'Sheet' (#1): its motion has no mass, and its shape no volume to give one"),
    (mesh_of_mode(0), "Node 'Wire' (#1): its collider's mesh #0 holds no triangles"),
    (mesh_of_mode(1), "Node 'Wire' (#1): its collider's mesh #0 holds no triangles"),
    (mesh_of_mode(5), "Node 'Wire' (#1): its collider's mesh #0 holds no triangles"),
    (mesh_of_indices([0, 1]), "Node 'Wire' (#1): its collider's mesh #0 holds no triangles"),
    (hull_without_points, "Node 'Rock' (#1): its collider's mesh #0 holds no points"),
    (written_as("box", LINE),
     "Node 'Sign' (#1): its collider's mesh #0 holds a box of extents 0, 3, 0, flat on more than one axis"),
    (written_as("box", POINT),
     "Node 'Sign' (#1): its collider's mesh #0 holds a box of extents 0, 0, 0, flat on more than one axis"),
    (written_as("cylinder", LINE), "Node 'Sign' (#1): its collider's mesh #0 holds a flat cylinder of radius 0"),
    (shape_of_no_size("box", size=[1.0, -1.0, 1.0]),
     "Node 'Pebble' (#1): its collider's box has size -1, which is below zero"),
    (shape_of_no_size("box", size=[0.0, 1.0, 0.0]),
     "Node 'Pebble' (#1): its collider's box of size 0, 1, 0 is flat on more than one axis"),
    (shape_of_no_size("sphere", radius=0.0),
     "Node 'Pebble' (#1): its collider's sphere has radius 0, which is not above zero"),
    (shape_of_no_size("capsule", radiusTop=0.0, radiusBottom=0.0, height=1.0),
     "Node 'Pebble' (#1): its collider's capsule has radius 0, which is not above zero"),
    (shape_of_no_size("cylinder", radiusTop=0.5, radiusBottom=0.5, height=-1.0),
     "Node 'Pebble' (#1): its collider's cylinder has height -1, which is below zero"),
]


def test_shapes_of_the_least_sizes_the_writer_takes_come_back_through_gltf():
    def build(gltf):
        floor(gltf)
        for name, kind, sizes in [("Plate", "box", {"size": [1.0, 0.0, 1.0]}),
                                  ("Ball", "capsule", {"radiusTop": 0.5, "radiusBottom": 0.5, "height": 0.0}),
                                  ("Disc", "cylinder", {"radiusTop": 0.5, "radiusBottom": 0.5, "height": 0.0})]:
            gltf.node(name, physics={"motion": {"mass": 1.0}, "collider": collider(gltf.shape(kind, **sizes))})
    def shapes(document):
        return [document["bodies"][name]["shape"] for name in ("Plate", "Ball", "Disc")]
    document, _ = imported(build)
    assert shapes(document) == [{"type": "box", "extents": [1.0, 0.0, 1.0]},
                                {"type": "capsule", "radius": 0.5, "length": 0.0},
                                {"type": "cylinder", "radius": 0.5, "length": 0.0}]
    assert shapes(morvex_bullet.from_gltf(morvex_bullet.to_gltf(document))) == shapes(document)


def test_an_extent_below_zero_in_the_extras_is_not_restored():
    document, _ = imported(written_as("box", SQUARE, extents=[1.0, -1e-7, 1.0]))
    assert document["bodies"]["Sign"]["shape"] == {"type": "box", "extents": [1.0, 0.0, 1.0]}
    assert morvex_bullet.from_gltf(morvex_bullet.to_gltf(document))["bodies"]["Sign"]["shape"] == \
        document["bodies"]["Sign"]["shape"]


def test_a_tiny_scale_goes_into_the_sizes_so_a_joint_on_the_body_converts():
    document, _ = imported(tiny_jointed_body)
    block = document["bodies"]["Block"]
    assert block["transform"]["basis"] == [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]
    assert block["shape"]["extents"] == [pytest.approx(1e-16)] * 3
    assert sorted(through_bullet(document)["constraints"]) == ["Hinge"]


@pytest.mark.parametrize("build, message", REFUSED, ids=[build.__name__ for build, _ in REFUSED])
@pytest.mark.parametrize("skip_unsupported", [False, True])
def test_what_no_bullet_body_can_be_made_of_is_refused_naming_the_node(build, message, skip_unsupported):
    with pytest.raises(ValueError) as raised:
        _core.convert_from_gltf(glb_of(build), None, skip_unsupported)
    assert str(raised.value) == message


def test_a_flat_hull_with_a_mass_and_a_points_hull_are_taken():
    def build(gltf):
        mesh = gltf.mesh(SQUARE, [0, 1, 2, 3], gltf_files.UNSIGNED_BYTE)
        gltf.json["meshes"][mesh]["primitives"][0]["mode"] = 0
        gltf.node("Sheet", mesh=mesh, physics={"motion": {"mass": 1.0}, "collider": collider(node=0, convex_hull=True)})
    document, report = imported(build)
    assert through_bullet(document)["bodies"]["Sheet"]["shape"]["points"] == SQUARE

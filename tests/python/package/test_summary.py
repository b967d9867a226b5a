"""The table that `info` prints for a scene: counts, coordinate system, world bounds, file size."""
import pytest

import _morvex_bullet_api as module
from morvex_bullet.summary import describe_scene
from documents import body, constraint, rotation, transform

QUARTER_TURN_ABOUT_Z = rotation((0.0, 0.0, 1.0), 90.0)


def small_scene():
    """One body of each kind; every shape's world bounds are easy to work out."""
    pill_shape = {"type": "capsule", "axis": "x", "radius": 0.5, "length": 1.0,
                  "transform": transform((0.0, 0.0, 1.0))}
    ramp_shape = {"type": "mesh", "indices": [0, 1, 2, 0, 2, 3],
                  "vertices": [[-1.0, -1.0, 0.0], [1.0, -1.0, 0.0], [1.0, 1.0, 1.0], [-1.0, 1.0, 1.0]]}
    return {
        "coordinate_system": ["right", "backward", "up"],
        "bodies": {
            "floor": body({"type": "box", "extents": [10.0, 10.0, 1.0]}, "static", 0.0,
                          placement=transform((0.0, 0.0, -0.5))),
            "ball": body({"type": "sphere", "radius": 0.5}, placement=transform((1.0, 2.0, 3.0))),
            "pole": body({"type": "cylinder", "axis": "z", "radius": 0.25, "length": 2.0}, "kinematic", 0.0,
                         placement=transform((-2.0, 0.0, 1.0))),
            # The quarter turn takes the capsule's x axis and its shape offset into the world's y.
            "pill": body(pill_shape, placement=transform((3.0, 0.0, 0.0), QUARTER_TURN_ABOUT_Z)),
            "rock": body({"type": "hull", "points": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0],
                                                     [0.0, 0.0, 4.0]]},
                         placement=transform((-4.0, -4.0, 0.0))),
            "ramp": body(ramp_shape, "static", 0.0),
        },
        "constraints": {"tether": constraint("ball", "pill")},
    }


def test_small_scene_table():
    document = small_scene()
    module.convert_from_json(document)  # a scene the module accepts
    assert describe_scene(document, 12345) == "\n".join([
        "coordinate system  x right, y backward, z up",
        "bodies             6: 2 static, 3 dynamic, 1 kinematic",
        "shapes             1 box, 1 sphere, 1 cylinder, 1 capsule, 1 hull, 1 mesh",
        "constraints        1",
        "triangles          2",
        "bounds             x -5 .. 5, y -5 .. 5, z -1 .. 4",
        "extent             10 x 10 x 5",
        "file               12,345 bytes",
    ])


def test_table_of_a_document_read_back_from_bullet_bytes():
    document = module.convert_to_json(module.convert_from_json(small_scene()))
    assert describe_scene(document).splitlines()[:7] == describe_scene(small_scene()).splitlines()[:7]


def test_empty_scene_without_file_size():
    assert describe_scene({"bodies": {}, "constraints": {}}) == "\n".join([
        "coordinate system  x right, y up, z backward",
        "bodies             0",
        "shapes             none",
        "constraints        0",
        "triangles          0",
        "bounds             empty",
    ])


def test_scene_of_empty_hull_and_mesh_has_no_bounds():
    document = {"bodies": {"nothing": body({"type": "hull", "points": []}),
                           "flat": body({"type": "mesh", "indices": [], "vertices": []}, "static", 0.0)},
                "constraints": {}}
    assert describe_scene(document).splitlines()[1:] == [
        "bodies             2: 1 static, 1 dynamic",
        "shapes             1 hull, 1 mesh",
        "constraints        0",
        "triangles          0",
        "bounds             empty",
    ]


TILTED = rotation((0.0, 0.0, 1.0), 45.0)


@pytest.mark.parametrize("shape, bounds", [
    # A box turned 45 degrees reaches half its diagonal.
    ({"type": "box", "extents": [2.0, 2.0, 2.0]}, "x -1.41421 .. 1.41421, y -1.41421 .. 1.41421, z -1 .. 1"),
    # The capsule's end spheres reach the radius in every direction beyond its tilted segment.
    ({"type": "capsule", "radius": 1.0, "length": 2.0}, "x -1.70711 .. 1.70711, y -1.70711 .. 1.70711, z -1 .. 1"),
    # The cylinder's end disks reach only radius * sin(45) along x and y.
    ({"type": "cylinder", "radius": 1.0, "length": 2.0}, "x -1.41421 .. 1.41421, y -1.41421 .. 1.41421, z -1 .. 1"),
    ({"type": "cylinder", "axis": "z", "radius": 1.0, "length": 4.0}, "x -1 .. 1, y -1 .. 1, z -2 .. 2"),
    ({"type": "sphere", "radius": 0.5, "transform": transform((1.0, 0.0, 0.0))},
     "x 0.207107 .. 1.20711, y 0.207107 .. 1.20711, z -0.5 .. 0.5"),
])
def test_bounds_of_tilted_shapes(shape, bounds):
    document = {"bodies": {"b": body(shape, placement=transform(basis=TILTED))}, "constraints": {}}
    assert describe_scene(document).splitlines()[5] == "bounds             " + bounds


PHYSICS_02 = "http://morvex.example/schemas/physics-02.json"


def physics_02_scene():
    """physics-02's shape kinds, a compound holding a scaled hull and a mesh, a plain collision
    object and constraints of three kinds; bounds easy to work out."""
    children = [
        {"transform": transform((-3.0, 0.0, 0.0)),
         "shape": {"type": "hull", "points": [[-1.0, 0.0, 0.0], [0.0, 1.0, 1.0]], "scaling": [2.0, 1.0, 1.0]}},
        {"transform": transform((0.0, 0.0, -6.0)),
         "shape": {"type": "mesh", "indices": [0, 1, 2], "vertices": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0],
                                                                       [0.0, 1.0, 0.0]]}},
    ]
    return {
        "$schema": PHYSICS_02,
        "bodies": {
            "ground": body({"type": "plane", "normal": [0.0, 1.0, 0.0], "constant": 0.0}, "static", 0.0),
            # Apex up at y 3, the base disk of radius 1 at y 1.
            "cone": body({"type": "cone", "radius": 1.0, "length": 2.0}, placement=transform((0.0, 2.0, 0.0))),
            # Spheres scaled by 2 along x: the second reaches x 5 + 2 * 0.5.
            "beads": body({"type": "multi_sphere", "scaling": [2.0, 1.0, 1.0],
                           "spheres": [{"center": [0.0, 0.0, 0.0], "radius": 0.5},
                                       {"center": [2.5, 0.0, 0.0], "radius": 0.5}]},
                          placement=transform((1.0, 1.0, 0.0))),
            "wall": dict(body({"type": "compound", "children": children}, "static", 0.0,
                              placement=transform((0.0, 0.0, 1.0))), collision_object=True),
        },
        "constraints": {
            "door": {"type": "hinge", "body_a_name": "cone", "frame_in_a": transform(), "frame_in_b": transform()},
            "weld": {"type": "fixed", "body_a_name": "cone", "body_b_name": "beads", "frame_in_a": transform(),
                     "frame_in_b": transform()},
            "hold": {"type": "hinge", "body_a_name": "beads", "frame_in_a": transform(),
                     "frame_in_b": transform()},
        },
    }


def test_physics_02_scene_table():
    document = physics_02_scene()
    module.convert_from_json(document)  # a scene the module accepts
    assert describe_scene(document) == "\n".join([
        "coordinate system  x right, y up, z backward",
        "bodies             4: 2 static, 2 dynamic (1 collision object)",
        "shapes             1 hull, 1 mesh, 1 cone, 1 multi_sphere, 1 plane, 1 compound",
        "constraints        3: 2 hinge, 1 fixed",
        "triangles          1",
        # The plane has no bounds; the hull reaches x -3 - 2, the mesh y 0 and z 1 - 6.
        "bounds             x -5 .. 7, y 0 .. 3, z -5 .. 2",
        "extent             12 x 3 x 7",
    ])

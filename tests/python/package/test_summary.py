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

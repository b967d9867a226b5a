"""Bullet's hull computer makes the render mesh of a hull (to_gltf) and the mass of a hull collider
without one (from_gltf). It never gets a NaN, and the work ends for finite points of any
magnitudes. Each call runs in a child process with a timeout (child_call.py), because on such
points the computer crashes or never ends."""
import base64
import json
import math
import struct

import _morvex_bullet_api as module
import gltf_files
from child_call import in_child
from documents import body, f32

# Six points with one NaN: the computer crashes on the first (segfault), and never ends on the
# second.
CRASHING = [[-4118.932832410087, 1.8549398170438588e-31, 33124947722.27366],
            [3.8077090533622145e+30, -26.39173601158968, -2.411947648590915e-38],
            [4.816160224505597e+20, 1.5558898570342824e-34, math.nan],
            [-6.676166623528677e+17, -238934515893.787, 1.1339495509240635e-15],
            [3.9626878300838275e+35, -2.4470496778428326e-22, -4.164517258540133e-14],
            [-3.1529172762176105e+30, 32.318993316369536, 4.71776923431179e+31]]
HANGING = [[2.9830807829078942e-21, 2.3722333062257364e+21, 8.801125253003314e-31],
           [math.nan, -1.6388430380573007e-06, 65.62473212396354],
           [-1474034206923759.5, -30.265387741920758, 150814877.07976732],
           [-1.0382528708360284e+21, 8.831586886472753e-41, 1.8393548798113916e+16],
           [-4893.855864331077, -5.400658312714901e-34, 6763594.118436555],
           [1.6959023633097165e-34, 7.097631250529756, -7.06562830697209e-27]]
# An octahedron of half-diagonals 1e38, 1e-41 and 1e20 (float32 values): the computer scales an
# axis of extent 2e-41 by an infinity.
A, B, C = f32(1e38), f32(1e-41), f32(1e20)
OCTAHEDRON = [[A, 0.0, 0.0], [-A, 0.0, 0.0], [0.0, B, 0.0], [0.0, -B, 0.0], [0.0, 0.0, C], [0.0, 0.0, -C]]

def hull_scene(points, mass=1.0):
    return {"bodies": {"rock": body({"type": "hull", "points": points}, mass=mass)}, "constraints": {}}


def test_a_nan_point_is_refused_before_the_render_mesh_is_made():
    assert in_child("to_gltf", hull_scene(CRASHING)) == (
        "ValueError", "/bodies/rock/shape/points/2/2: not a finite number")
    assert in_child("to_gltf", hull_scene(HANGING)) == (
        "ValueError", "/bodies/rock/shape/points/1/0: not a finite number")


def test_to_gltf_of_bullet_data_with_a_nan_hull_point_fails_on_the_command_line(tmp_path):
    """The point is written as 12.375 and made a NaN in the bytes."""
    points = [list(point) for point in CRASHING]
    points[2][2] = 12.375
    data = module.convert_from_json(hull_scene(points))
    assert data.count(struct.pack("<f", 12.375)) == 1
    source = tmp_path / "rock.bullet"
    source.write_bytes(data.replace(struct.pack("<f", 12.375), struct.pack("<f", math.nan)))
    assert in_child("cli", ["to-gltf", str(source)]) == ("result", 1)
    assert not (tmp_path / "rock.glb").exists()


def hull_collider_file(points, name="rock"):
    """A glTF file of one dynamic body without a mass whose collider is the hull of a mesh."""
    gltf = gltf_files.GltfFile()
    gltf.node(name, mesh=gltf.mesh(points, [0, 1, 2], gltf_files.UNSIGNED_INT),
              physics={"motion": {}, "collider": gltf_files.collider(node=0, convex_hull=True)})
    return gltf_files.glb(gltf.finished(None), bytes(gltf.data))


def test_from_gltf_refuses_a_nan_point_naming_the_node():
    for points, path in ((CRASHING, "2/2"), (HANGING, "1/0")):
        assert in_child("from_gltf", [hull_collider_file(points).hex(), {}]) == (
            "ValueError", "Node 'rock' (#0): not a finite number at /bodies/rock/shape/points/" + path)


def render_mesh(gltf_text, node_name):
    """The positions and triangles of a node's render mesh in glTF JSON text with its buffer inside."""
    asset = json.loads(gltf_text)
    data = base64.b64decode(asset["buffers"][0]["uri"].split(",", 1)[1])
    node = [node for node in asset["nodes"] if node.get("name") == node_name][0]
    primitive = asset["meshes"][node["mesh"]]["primitives"][0]

    def accessor_values(index, format_code, components):
        accessor = asset["accessors"][index]
        view = asset["bufferViews"][accessor["bufferView"]]
        start = view.get("byteOffset", 0) + accessor.get("byteOffset", 0)
        return struct.unpack_from("<%d%s" % (accessor["count"] * components, format_code), data, start)

    def triples(values):
        return [list(values[i:i + 3]) for i in range(0, len(values), 3)]
    indices = asset["accessors"][primitive["indices"]]
    return (triples(accessor_values(primitive["attributes"]["POSITION"], "f", 3)),
            triples(accessor_values(primitive["indices"], gltf_files.INDEX_FORMATS[indices["componentType"]], 1)))


def test_points_of_any_finite_magnitudes_make_their_hull():
    """Every corner of the render mesh is one of the points as written, and the octahedron's
    eight faces are all there."""
    kind, text = in_child("to_gltf_text", hull_scene(OCTAHEDRON))
    assert kind == "result"
    positions, triangles = render_mesh(text, "rock")
    assert sorted(map(tuple, positions)) == sorted(tuple(corner) for corner in OCTAHEDRON for _ in range(4))
    assert len(triangles) == 8


def test_the_mass_of_a_hull_of_any_finite_magnitudes_is_its_volume():
    kind, document = in_child("from_gltf", [hull_collider_file(OCTAHEDRON).hex(), {}])
    assert kind == "result"
    assert document["bodies"]["rock"]["mass"] == f32(4.0 / 3.0 * A * B * C)

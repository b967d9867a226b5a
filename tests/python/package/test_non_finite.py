"""NaN and infinite numbers: every writer refuses them at their path ("/bodies/b0/mass: not a
finite number"), whatever way the document comes (a dict, JSON text the package wrote, a .bullet
file for glTF); reading Bullet data keeps them and says where they are."""
import copy
import json
import math
import struct
import warnings

import pytest

import _morvex_bullet_api as module
from morvex_bullet import _core
import gltf_files
import morvex_bullet
from documents import body, constraint, limits, transform
from scene_files import run

HULL = [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]
TRIANGLE = {"type": "mesh", "indices": [0, 1, 2], "vertices": HULL[:3]}


def scene():
    """A body of each shape with a parameter of its own, and a constraint."""
    return {"bodies": {
        "rock": body({"type": "hull", "points": copy.deepcopy(HULL)}),
        "b0": body({"type": "box", "extents": [1.0, 2.0, 3.0], "transform": transform((0.0, 1.0, 0.0))}),
        "ball": body({"type": "sphere", "radius": 0.5}),
        "pill": body({"type": "capsule", "radius": 0.25, "length": 1.0, "axis": "x"}),
        "floor": body(copy.deepcopy(TRIANGLE), "static", 0.0),
    }, "constraints": {"hinge": constraint("rock", "b0", angular=limits((10.0, 0.0, 0.0), (-10.0, 0.0, 0.0)))}}


def spoiled(path, value):
    document = scene()
    *parents, last = path.strip("/").split("/")
    target = document
    for key in parents:
        target = target[int(key)] if isinstance(target, list) else target[key]
    target[int(last) if isinstance(target, list) else last] = value
    return document


PATHS = ["/bodies/rock/shape/points/2/2", "/bodies/b0/mass", "/bodies/b0/friction", "/bodies/b0/restitution",
         "/bodies/b0/transform/translation/0", "/bodies/b0/transform/basis/1/2", "/bodies/b0/shape/extents/1",
         "/bodies/b0/shape/transform/translation/1", "/bodies/ball/shape/radius", "/bodies/pill/shape/length",
         "/bodies/floor/shape/vertices/1/0", "/constraints/hinge/transform/basis/0/0",
         "/constraints/hinge/angular_limits/lower/0", "/constraints/hinge/linear_limits/upper/2"]
# 1e39 is an infinity as float32, which documents and Bullet data hold.
VALUES = [math.nan, math.inf, -math.inf, 1e39]

WRITERS = [
    pytest.param(module.convert_from_json, id="convert_from_json"),
    pytest.param(morvex_bullet.to_bullet, id="to_bullet"),
    pytest.param(lambda document: morvex_bullet.to_bullet(json.dumps(document)), id="to_bullet-of-text"),
    pytest.param(lambda document: morvex_bullet.to_bullet(json.dumps(document).encode()), id="to_bullet-of-bytes"),
    pytest.param(morvex_bullet.to_gltf, id="to_gltf"),
    pytest.param(lambda document: _core.convert_to_gltf(document, False), id="convert_to_gltf"),
]


def refusal(write, document):
    with pytest.raises(Exception) as raised:
        write(document)
    return type(raised.value), str(raised.value)


@pytest.mark.parametrize("write", WRITERS)
@pytest.mark.parametrize("path", PATHS)
def test_every_writer_refuses_a_number_that_is_not_finite_at_its_path(write, path):
    for value in VALUES:
        assert refusal(write, spoiled(path, value)) == (ValueError, "%s: not a finite number" % path)


@pytest.mark.parametrize("write", WRITERS)
def test_the_first_in_document_order_is_named(write):
    """Bodies by name, then constraints; within a body its keys in the schema's order."""
    document = spoiled("/constraints/hinge/transform/translation/0", math.nan)
    document["bodies"]["rock"]["shape"]["points"][3][0] = math.inf
    document["bodies"]["rock"]["mass"] = math.nan
    document["bodies"]["pill"]["restitution"] = math.nan
    assert refusal(write, document) == (ValueError, "/bodies/pill/restitution: not a finite number")


@pytest.mark.parametrize("write", WRITERS)
def test_the_largest_float32_is_written(write):
    document = scene()
    document["bodies"]["b0"]["shape"]["extents"] = [3.4028234663852886e38, 1.0, 1.0]
    assert type(write(document)) is bytes


def test_a_blown_up_save_read_back_is_refused_by_every_command(tmp_path):
    """The package's JSON writer writes NaN and Infinity; the text it wrote gives the error,
    through the package and the command line."""
    document = spoiled("/bodies/b0/mass", math.nan)
    document["bodies"]["rock"]["transform"]["translation"][1] = -math.inf
    path = str(tmp_path / "blown.json")
    morvex_bullet.save(document, path)
    with open(path) as text:
        assert '"mass":NaN' in text.read()
    message = "/bodies/b0/mass: not a finite number"
    with open(path) as text:
        saved = text.read()
    assert refusal(morvex_bullet.to_bullet, saved) == (ValueError, message)
    assert refusal(morvex_bullet.to_gltf, saved) == (ValueError, message)
    assert refusal(morvex_bullet.to_bullet, morvex_bullet.load(path)) == (ValueError, message)
    assert refusal(lambda value: morvex_bullet.save(value, str(tmp_path / "blown.bullet")), saved) == (
        ValueError, message)
    for command in ("to-bullet", "to-gltf"):
        result = run(command, path)
        assert (result.returncode, result.stdout, result.stderr.decode()) == (1, b"", "%s: %s\n" % (path, message))
    assert sorted(entry.name for entry in tmp_path.iterdir()) == ["blown.json"]
    assert morvex_bullet.validate(document) == [message]


def bullet_with(replaced):
    """The .bullet bytes of the scene with hull points 12.375, -7.625, 0.3125, ... (found once in
    the bytes) replaced by the given numbers: Bullet data that holds them."""
    document = scene()
    odd = [12.375, -7.625, 0.3125, 5.5, 6.75, -1.5625, 9.125]
    document["bodies"]["rock"]["shape"]["points"] = [[value, 0.0, 0.0] for value in odd] + HULL[1:]
    data = module.convert_from_json(document)
    for value, replacement in zip(odd, replaced):
        packed = struct.pack("<f", value)
        assert data.count(packed) == 1
        data = data.replace(packed, struct.pack("<f", replacement))
    return data


def test_reading_keeps_them_and_reports_their_paths():
    data = bullet_with([math.nan, -math.inf])
    document, report = _core.convert_to_json_with_report(data)
    assert report == {"numbers that are not finite": {
        "count": 2, "names": ["/bodies/rock/shape/points/0/0", "/bodies/rock/shape/points/1/0"]}}
    points = document["bodies"]["rock"]["shape"]["points"]
    assert math.isnan(points[0][0]) and points[1][0] == -math.inf
    assert math.isnan(module.convert_to_json(data)["bodies"]["rock"]["shape"]["points"][0][0])
    text, bodies, text_report = _core.convert_to_json_text(data)
    assert (bodies, text_report) == (5, report)
    assert b"[NaN,0.0,0.0],[-Infinity,0.0,0.0]" in text


def warned(call):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = call()
    return result, [(warning.category, str(warning.message)) for warning in caught]


@pytest.mark.parametrize("convert", [morvex_bullet.to_json, morvex_bullet.to_json_text])
def test_the_package_warns_of_each_and_writing_the_document_refuses_it(convert, tmp_path):
    result, said = warned(lambda: convert(bullet_with([math.nan, math.inf])))
    assert said == [(morvex_bullet.NonFiniteWarning, "/bodies/rock/shape/points/0/0: not a finite number"),
                    (morvex_bullet.NonFiniteWarning, "/bodies/rock/shape/points/1/0: not a finite number")]
    assert refusal(morvex_bullet.to_bullet, result) == (ValueError,
                                                         "/bodies/rock/shape/points/0/0: not a finite number")


def test_beyond_the_first_five_the_rest_are_counted():
    _, said = warned(lambda: morvex_bullet.to_json(bullet_with([math.nan] * 7)))
    assert [text for _, text in said] == ["/bodies/rock/shape/points/%d/0: not a finite number" % i
                                          for i in range(5)] + ["2 more numbers that are not finite"]
    _, said = warned(lambda: morvex_bullet.to_json(bullet_with([math.nan] * 6)))
    assert said[-1][1] == "1 more number that is not finite"


def test_the_command_line_warns_and_converts_to_json_but_not_to_gltf(tmp_path):
    source = tmp_path / "blown.bullet"
    source.write_bytes(bullet_with([math.nan]))
    result = run("to-json", str(source))
    assert (result.returncode, result.stdout, result.stderr.decode()) == (
        0, b"", "%s: warning: /bodies/rock/shape/points/0/0: not a finite number\n" % source)
    assert math.isnan(json.loads((tmp_path / "blown.json").read_text())["bodies"]["rock"]["shape"]["points"][0][0])
    result = run("to-gltf", str(source))
    assert (result.returncode, result.stderr.decode()) == (
        1, "%s: /bodies/rock/shape/points/0/0: not a finite number\n" % source)
    assert refusal(morvex_bullet.to_gltf, source.read_bytes()) == (
        ValueError, "/bodies/rock/shape/points/0/0: not a finite number")


def glb_of(build):
    gltf = gltf_files.GltfFile()
    build(gltf)
    return gltf_files.glb(gltf.finished(None), bytes(gltf.data))


def scaled_box(gltf):
    """A box of size 1e30 on a collider node of scale 1e30: its extent is 1e60, an infinity in 32 bits."""
    crate = gltf.node("crate", physics={"motion": {"mass": 1.0}})
    gltf.node("crate collider", parent=crate, scale=[1e30, 1.0, 1.0],
              physics={"collider": gltf_files.collider(gltf.shape("box", size=[1e30, 1.0, 1.0]))})


def far_joint(gltf):
    """Two bodies joined at a node 1e39 along x."""
    for name in ("a", "b"):
        gltf.node(name, physics={"motion": {"mass": 1.0},
                                 "collider": gltf_files.collider(gltf.shape("sphere", radius=0.5))})
    joint = gltf.top("physicsJoints", {"limits": []})
    gltf.node("hinge", parent=0, translation=[1e39, 0.0, 0.0],
              physics={"joint": {"connectedNode": 1, "joint": joint}})


@pytest.mark.parametrize("build, message", [
    (scaled_box, "Node 'crate' (#0): not a finite number at /bodies/crate/shape/extents/0"),
    (far_joint, "Node 'hinge' (#2): not a finite number at /constraints/hinge/transform/translation/0"),
])
def test_from_gltf_refuses_a_number_that_is_not_finite_in_32_bits_naming_the_node(build, message):
    assert refusal(morvex_bullet.from_gltf, glb_of(build)) == (ValueError, message)

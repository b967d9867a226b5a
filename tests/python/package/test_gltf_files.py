"""glTF in the package: to_gltf and from_gltf, save and load by suffix and content, .bin files
beside a .gltf, the left-out warning, and to-gltf and glTF inputs on the command line."""
import base64
import json
import os
import shutil
import struct
import warnings

import pytest

import _morvex_bullet_api as module
from morvex_bullet import _core
import morvex_bullet
from scene_files import EXAMPLES, run

STACK = [path for path in EXAMPLES if path.endswith("stack.json")][0]

TAPERED_AND_BALL = json.dumps({
    "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
    "nodes": [{"name": "Ball", "extensions": {"KHR_physics_rigid_bodies": {
                  "motion": {"mass": 1.0}, "collider": {"geometry": {"shape": 0}}}}},
              {"name": "Frustum", "extensions": {"KHR_physics_rigid_bodies": {
                  "motion": {"mass": 1.0}, "collider": {"geometry": {"shape": 1}}}}}],
    "extensions": {"KHR_implicit_shapes": {"shapes": [
        {"type": "sphere", "sphere": {"radius": 0.5}},
        {"type": "cylinder", "cylinder": {"height": 2.0, "radiusTop": 0.5, "radiusBottom": 1.19}}]}},
}).encode()


def stack_document():
    return morvex_bullet.load(STACK)


def test_to_gltf_takes_documents_their_text_and_bullet_data_alike():
    document = stack_document()
    glb = morvex_bullet.to_gltf(document)
    assert glb[:4] == b"glTF"
    with open(STACK, "rb") as source:
        assert morvex_bullet.to_gltf(source.read()) == glb
    # Bullet data is read as physics-02, or as physics-01 when asked.
    data = morvex_bullet.to_bullet(document)
    assert morvex_bullet.to_gltf(data) == _core.convert_to_gltf(morvex_bullet.to_json(data))
    assert morvex_bullet.to_gltf(data, schema="physics-01") == _core.convert_to_gltf(module.convert_to_json(data))
    assert morvex_bullet.from_gltf(morvex_bullet.to_gltf(data)) == morvex_bullet.to_json(data)
    assert morvex_bullet.from_gltf(glb) == _core.convert_from_gltf(glb)[0]


def test_from_gltf_warns_once_of_what_it_leaves_out():
    with pytest.raises(ValueError) as error:
        morvex_bullet.from_gltf(TAPERED_AND_BALL)
    assert str(error.value) == "Node 'Frustum' (#1): a cylinder with radii 1.19 and 0.5 is not supported"
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        document = morvex_bullet.from_gltf(TAPERED_AND_BALL, skip_unsupported=True)
    assert list(document["bodies"]) == ["Ball"]
    assert [(warning.category, str(warning.message)) for warning in caught] == \
        [(morvex_bullet.LeftOutWarning, "left out: tapered capsules and cylinders 1 (Frustum)")]
    assert caught[0].filename == __file__


def test_save_writes_glb_and_gltf_by_suffix_and_load_reads_them_by_content(tmp_path):
    document = stack_document()
    morvex_bullet.save(document, str(tmp_path / "stack.glb"))
    morvex_bullet.save(document, str(tmp_path / "stack.gltf"))
    glb = (tmp_path / "stack.glb").read_bytes()
    text = (tmp_path / "stack.gltf").read_bytes()
    assert glb == morvex_bullet.to_gltf(document)
    assert text == _core.convert_to_gltf(document, binary=False)
    shutil.copy(str(tmp_path / "stack.glb"), str(tmp_path / "scene.data"))
    expected = morvex_bullet.from_gltf(glb)
    for name in ("stack.glb", "stack.gltf", "scene.data"):
        assert morvex_bullet.load(str(tmp_path / name)) == expected
    morvex_bullet.save(glb, str(tmp_path / "stack.json"))
    assert morvex_bullet.load(str(tmp_path / "stack.json")) == expected


def test_load_reads_the_bin_file_beside_a_gltf(tmp_path):
    asset = json.loads(_core.convert_to_gltf(stack_document(), binary=False))
    (tmp_path / "parts").mkdir()
    (tmp_path / "parts" / "stack data.bin").write_bytes(base64.b64decode(asset["buffers"][0]["uri"].split(",")[1]))
    asset["buffers"][0]["uri"] = "parts/stack%20data.bin"
    (tmp_path / "stack.gltf").write_text(json.dumps(asset))
    assert morvex_bullet.load(str(tmp_path / "stack.gltf")) == morvex_bullet.from_gltf(morvex_bullet.to_gltf(
        stack_document()))


def test_a_json_text_with_asset_among_its_bodies_stays_a_document(tmp_path):
    document = stack_document()
    document["bodies"]["asset"] = document["bodies"].pop("ball")
    path = tmp_path / "named.json"
    path.write_text(json.dumps(document))
    assert morvex_bullet.load(str(path))["bodies"]["asset"] == document["bodies"]["asset"]


def test_to_gltf_writes_beside_the_input_follows_the_overwrite_rule_and_converts_back(tmp_path):
    source = str(tmp_path / "stack.json")
    shutil.copy(STACK, source)
    result = run("to-gltf", source)
    assert (result.returncode, result.stdout, result.stderr) == (0, b"", b"")
    glb = tmp_path / "stack.glb"
    assert glb.read_bytes() == morvex_bullet.to_gltf(stack_document())
    result = run("to-gltf", source)
    assert (result.returncode, result.stderr) == (1, ("%s: already exists; use -f to replace it\n" % glb).encode())
    assert run("to-gltf", "-f", source).returncode == 0
    result = run("to-gltf", source, "-o", str(tmp_path / "stack.gltf"))
    assert result.returncode == 0
    assert (tmp_path / "stack.gltf").read_bytes() == _core.convert_to_gltf(stack_document(), binary=False)
    result = run("to-bullet", str(glb), "-o", str(tmp_path / "back.bullet"))
    assert result.returncode == 0
    assert module.convert_to_json((tmp_path / "back.bullet").read_bytes()) == \
        module.convert_to_json(module.convert_from_json(morvex_bullet.from_gltf(glb.read_bytes())))


def test_to_gltf_converts_many_files_into_a_directory_with_a_summary(tmp_path):
    result = run("to-gltf", "-d", str(tmp_path / "out"), "-j", "2", *EXAMPLES)
    assert result.returncode == 0
    bodies = sum(len(morvex_bullet.load(path)["bodies"]) for path in EXAMPLES)
    assert result.stderr == ("%d files, %d bodies, 0 failed\n" % (len(EXAMPLES), bodies)).encode()
    assert sorted(os.listdir(str(tmp_path / "out"))) == sorted(
        os.path.splitext(os.path.basename(path))[0] + ".glb" for path in EXAMPLES)


def test_glTF_inputs_with_what_the_document_cannot_hold(tmp_path):
    source = tmp_path / "frustum.gltf"
    source.write_bytes(TAPERED_AND_BALL)
    result = run("to-json", str(source), "-o", "-")
    assert (result.returncode, result.stderr) == (
        1, ("%s: Node 'Frustum' (#1): a cylinder with radii 1.19 and 0.5 is not supported; --skip-unsupported leaves it "
            "out\n" % source).encode())
    result = run("to-json", "--skip-unsupported", str(source), "-o", "-")
    assert result.returncode == 0
    assert list(json.loads(result.stdout)["bodies"]) == ["Ball"]
    assert result.stderr == ("%s: warning: left out: tapered capsules and cylinders 1 (Frustum)\n" % source).encode()


# A model without physics: one node with one triangle.
MODEL = json.dumps({
    "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"name": "Teapot", "mesh": 0}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                   "min": [0.0, 0.0, 0.0], "max": [1.0, 1.0, 0.0]}],
    "bufferViews": [{"buffer": 0, "byteLength": 36}],
    "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64," + base64.b64encode(
        b"".join(struct.pack("<3f", *point) for point in [(0, 0, 0), (1, 0, 0), (0, 1, 0)])).decode()}],
}).encode()
NO_PHYSICS = "no rigid bodies: the file uses no KHR_physics_rigid_bodies"


def test_a_gltf_without_physics_is_refused_unless_empty_scenes_are_allowed(tmp_path):
    with pytest.raises(ValueError) as raised:
        morvex_bullet.from_gltf(MODEL)
    assert str(raised.value) == NO_PHYSICS
    assert morvex_bullet.from_gltf(MODEL, allow_empty=True)["bodies"] == {}
    source = tmp_path / "teapot.gltf"
    source.write_bytes(MODEL)
    with pytest.raises(ValueError) as raised:
        morvex_bullet.load(str(source))
    assert str(raised.value) == NO_PHYSICS
    assert morvex_bullet.load(str(source), allow_empty=True)["bodies"] == {}
    result = run("to-bullet", str(source), "-o", str(tmp_path / "teapot.bullet"))
    assert (result.returncode, result.stderr) == (1, ("%s: %s\n" % (source, NO_PHYSICS)).encode())
    assert not (tmp_path / "teapot.bullet").exists()
    result = run("to-json", "--allow-empty", str(source), "-o", "-")
    assert (result.returncode, result.stderr) == (0, b"")
    assert json.loads(result.stdout)["bodies"] == {}
    outcomes = morvex_bullet.convert_files([str(source)], str(tmp_path / "out"), to="json", allow_empty=True)
    assert [outcome.error for outcome in outcomes] == [None]


def test_an_empty_scene_the_writer_wrote_reads_back_without_being_allowed():
    empty = {"bodies": {}, "constraints": {}}
    assert morvex_bullet.from_gltf(morvex_bullet.to_gltf(empty))["bodies"] == {}

"""load and save: the kind of file by content when reading and by suffix when writing; numbers of
JSON text of the type the document needs; files written whole or not at all."""
import json
import os

import pytest

import _morvex_bullet_api as module
import morvex_bullet
from morvex_bullet import json_text
from scene_files import EXAMPLES, fixture_path

STACK = [path for path in EXAMPLES if path.endswith("stack.json")][0]


def example(path=STACK):
    with open(path) as source:
        return json.load(source)


def test_whole_numbers_become_floats_at_float_positions_and_indices_stay_ints(tmp_path):
    text = """{"bodies": {
      "floor": {"type": "static", "mass": 0, "friction": 1, "restitution": 0,
                "transform": {"translation": [0, 0, -1], "basis": [[1, 0, 0], [0, 1, 0], [0, 0, 1]]},
                "shape": {"type": "mesh", "indices": [0, 1, 2.0], "vertices": [[0, 0, 0], [4, 0, 0], [0, 4, 0]]}},
      "wheel": {"type": "dynamic", "mass": 3, "friction": 0.5, "restitution": 0,
                "transform": {"translation": [1, 1, 1], "basis": [[1, 0, 0], [0, 1, 0], [0, 0, 1]]},
                "shape": {"type": "cylinder", "axis": "z", "radius": 1, "length": 2, "extents": [1, 2, 3],
                          "transform": {"translation": [0, 0, 0], "basis": [[1, 0, 0], [0, 1, 0], [0, 0, 1]]}}},
      "blob": {"type": "dynamic", "mass": 1.5, "friction": 0.5, "restitution": 0,
               "transform": {"translation": [0, 0, 5], "basis": [[1, 0, 0], [0, 1, 0], [0, 0, 1]]},
               "shape": {"type": "hull", "points": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]]}}},
      "constraints": {"axle": {"body_a_name": "floor", "body_b_name": "wheel",
          "transform": {"translation": [1, 1, 1], "basis": [[1, 0, 0], [0, 1, 0], [0, 0, 1]]},
          "linear_limits": {"upper": [0, 0, 0], "lower": [0, 0, 0]},
          "angular_limits": {"upper": [0, 0, 180], "lower": [0, 0, -180]}}},
      "version": 1}"""
    path = tmp_path / "ints.json"
    path.write_text(text)
    document = morvex_bullet.load(str(path))
    floor, wheel, blob = (document["bodies"][name] for name in ("floor", "wheel", "blob"))
    assert floor["mass"] == 0.0 and type(floor["mass"]) is float
    assert floor["shape"]["indices"] == [0, 1, 2] and {type(i) for i in floor["shape"]["indices"]} == {int}
    assert floor["shape"]["vertices"][1] == [4.0, 0.0, 0.0] and type(floor["shape"]["vertices"][1][0]) is float
    assert [type(wheel["shape"][key]) for key in ("radius", "length")] == [float, float]
    assert type(wheel["shape"]["transform"]["basis"][2][2]) is float
    assert type(blob["shape"]["points"][3][2]) is float
    assert type(document["constraints"]["axle"]["angular_limits"]["lower"][2]) is float
    # Keys the reader ignores keep what JSON gave them.
    assert wheel["shape"]["extents"] == [1, 2, 3] and type(wheel["shape"]["extents"][0]) is int
    assert type(document["version"]) is int
    data = module.convert_from_json(document)
    assert module.convert_to_json(data)["bodies"]["wheel"]["mass"] == 3.0


def test_numbers_beyond_a_double_are_left_for_the_module_to_refuse(tmp_path):
    document = example()
    document["bodies"]["box_bottom"]["mass"] = 10 ** 400
    path = tmp_path / "huge.json"
    path.write_text(json.dumps(document))
    loaded = morvex_bullet.load(str(path))
    assert loaded["bodies"]["box_bottom"]["mass"] == 10 ** 400
    with pytest.raises(TypeError) as raised:
        module.convert_from_json(loaded)
    assert str(raised.value) == "/bodies/box_bottom/mass: Object of type float expected, but got int"


def test_load_tells_the_kind_by_content(tmp_path):
    with open(fixture_path("one_box"), "rb") as source:
        data = source.read()
    disguised = tmp_path / "one_box.json"
    disguised.write_bytes(data)
    assert morvex_bullet.load(str(disguised)) == module.convert_to_json(data)
    named = tmp_path / "stack.bullet"
    named.write_text(json.dumps(example()))
    assert morvex_bullet.load(str(named)) == example()


@pytest.mark.parametrize("name, given", [
    ("out.bullet", "document"), ("out.bullet", "bytes"), ("out.json", "document"), ("out.json", "bytes"),
    ("out.BULLET", "document"), ("out.bin", "bytes"), ("out.txt", "document"),
])
def test_save_writes_what_the_suffix_asks_for(tmp_path, name, given):
    document = example()
    data = module.convert_from_json(document)
    path = str(tmp_path / name)
    morvex_bullet.save(document if given == "document" else data, path)
    with open(path, "rb") as written:
        contents = written.read()
    suffix = os.path.splitext(name)[1].lower()
    if suffix == ".bullet" or (suffix != ".json" and given == "bytes"):
        assert contents == data
    elif given == "bytes":
        assert contents == (json_text.dumps(module.convert_to_json(data)) + "\n").encode()
    else:
        assert contents == (json_text.dumps(document) + "\n").encode()
    assert os.listdir(str(tmp_path)) == [name]


def test_save_indents_json_on_request(tmp_path):
    path = str(tmp_path / "scene.json")
    morvex_bullet.save({"bodies": {}, "constraints": {}}, path, indent=2)
    with open(path) as written:
        assert written.read() == '{\n  "bodies": {},\n  "constraints": {}\n}\n'


def test_a_failed_save_leaves_the_old_file_and_nothing_else(tmp_path):
    path = tmp_path / "scene.bullet"
    path.write_bytes(b"old contents")
    document = example()
    document["bodies"]["box_bottom"]["mass"] = 1
    with pytest.raises(TypeError):
        morvex_bullet.save(document, str(path))
    assert path.read_bytes() == b"old contents"
    assert os.listdir(str(tmp_path)) == ["scene.bullet"]


def test_saved_files_get_the_permissions_of_a_newly_created_file(tmp_path):
    """Not the private mode of a temporary file."""
    mask = os.umask(0)
    os.umask(mask)
    path = str(tmp_path / "scene.json")
    morvex_bullet.save({"bodies": {}, "constraints": {}}, path)
    assert os.stat(path).st_mode & 0o777 == 0o666 & ~mask


def test_a_failing_writer_leaves_no_temporary_file(tmp_path):
    from morvex_bullet.document_files import replacing
    target = str(tmp_path / "picture.png")
    with pytest.raises(RuntimeError):
        with replacing(target, suffix=".png") as temporary:
            assert os.path.dirname(temporary) == str(tmp_path) and temporary.endswith(".png")
            with open(temporary, "wb") as output:
                output.write(b"half")
            raise RuntimeError("drawing failed")
    assert os.listdir(str(tmp_path)) == []


EMPTY_SCENE_TEXT = b'{"bodies":{},"constraints":{}}\n'


def test_saving_over_a_file_keeps_its_permissions(tmp_path):
    path = tmp_path / "scene.json"
    path.write_bytes(b"old contents")
    os.chmod(str(path), 0o600)
    morvex_bullet.save({"bodies": {}, "constraints": {}}, str(path))
    assert path.read_bytes() == EMPTY_SCENE_TEXT
    assert os.stat(str(path)).st_mode & 0o777 == 0o600


def test_saving_through_a_link_writes_its_target_and_keeps_the_link(tmp_path):
    target = tmp_path / "real.json"
    target.write_bytes(b"old contents")
    link = tmp_path / "link.json"
    link.symlink_to("real.json")
    morvex_bullet.save({"bodies": {}, "constraints": {}}, str(link))
    assert os.readlink(str(link)) == "real.json"
    assert target.read_bytes() == EMPTY_SCENE_TEXT
    assert sorted(os.listdir(str(tmp_path))) == ["link.json", "real.json"]


def test_saving_to_a_pipe_writes_into_the_pipe(tmp_path):
    import threading
    pipe = str(tmp_path / "pipe.json")
    os.mkfifo(pipe)
    received = []

    def read_pipe():
        with open(pipe, "rb") as stream:
            received.append(stream.read())
    reader = threading.Thread(target=read_pipe, daemon=True)
    reader.start()
    morvex_bullet.save({"bodies": {}, "constraints": {}}, pipe)
    reader.join(timeout=10)
    assert received == [EMPTY_SCENE_TEXT]
    assert os.path.exists(pipe) and not os.path.isfile(pipe)
    assert os.listdir(str(tmp_path)) == ["pipe.json"]

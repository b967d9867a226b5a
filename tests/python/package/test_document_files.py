"""load and save: the kind of file by content when reading and by suffix when writing; numbers of
JSON text of the type the document needs; files written whole or not at all."""
import errno
import glob
import json
import os
import random
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

import pytest

import _morvex_bullet_api as module
from morvex_bullet import _core
import morvex_bullet
from morvex_bullet import document_files, json_text
from scene_files import EXAMPLES, fixture_path, BUILD_DIR, PACKAGE_PARENT

STACK = [path for path in EXAMPLES if path.endswith("stack.json")][0]

# Linux's longest name and path, in bytes (a path's count takes its closing zero).
NAME_MAX = 255
PATH_MAX = 4096


@pytest.fixture(params=["unnamed", "named"])
def temporary_files(request, monkeypatch):
    """Saves through a file without a name until it is complete, as where the file system has
    them, or through a named temporary file, as elsewhere."""
    if request.param == "named":
        monkeypatch.setattr(document_files, "_unnamed_file", lambda place: None)
    return request.param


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
    assert morvex_bullet.load(str(disguised), schema="physics-01") == module.convert_to_json(data)
    assert morvex_bullet.load(str(disguised)) == _core.convert_to_json_with_report(data, schema="physics-02")[0]
    named = tmp_path / "stack.bullet"
    named.write_text(json.dumps(example()))
    assert morvex_bullet.load(str(named)) == example()


@pytest.mark.parametrize("name, given", [
    ("out.bullet", "document"), ("out.bullet", "bytes"), ("out.json", "document"), ("out.json", "bytes"),
    ("out.BULLET", "document"), ("out.bin", "bytes"), ("out.txt", "document"),
])
def test_save_writes_what_the_suffix_asks_for(tmp_path, name, given, temporary_files):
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
        physics_02, _ = _core.convert_to_json_with_report(data, schema="physics-02")
        assert contents == (json_text.dumps(physics_02) + "\n").encode()
    else:
        assert contents == (json_text.dumps(document) + "\n").encode()
    assert os.listdir(str(tmp_path)) == [name]


def test_save_indents_json_on_request(tmp_path):
    path = str(tmp_path / "scene.json")
    morvex_bullet.save({"bodies": {}, "constraints": {}}, path, indent=2)
    with open(path) as written:
        assert written.read() == '{\n  "bodies": {},\n  "constraints": {}\n}\n'


def test_a_failed_save_leaves_the_old_file_and_nothing_else(tmp_path, temporary_files):
    path = tmp_path / "scene.bullet"
    path.write_bytes(b"old contents")
    document = example()
    document["bodies"]["box_bottom"]["mass"] = "heavy"
    with pytest.raises(TypeError):
        morvex_bullet.save(document, str(path))
    assert path.read_bytes() == b"old contents"
    assert os.listdir(str(tmp_path)) == ["scene.bullet"]


def test_saved_files_get_the_permissions_of_a_newly_created_file(tmp_path, temporary_files):
    """Not the private mode of a temporary file."""
    mask = os.umask(0)
    os.umask(mask)
    path = str(tmp_path / "scene.json")
    morvex_bullet.save({"bodies": {}, "constraints": {}}, path)
    assert os.stat(path).st_mode & 0o777 == 0o666 & ~mask


def test_a_failing_writer_leaves_no_temporary_file(tmp_path, temporary_files):
    from morvex_bullet.document_files import replacing
    target = str(tmp_path / "picture.png")
    with pytest.raises(RuntimeError):
        with replacing(target) as output:
            output.write(b"half")
            output.flush()
            raise RuntimeError("drawing failed")
    assert os.listdir(str(tmp_path)) == []


EMPTY_SCENE_TEXT = b'{"bodies":{},"constraints":{}}\n'


def test_saving_over_a_file_keeps_its_permissions(tmp_path, temporary_files):
    path = tmp_path / "scene.json"
    path.write_bytes(b"old contents")
    os.chmod(str(path), 0o600)
    morvex_bullet.save({"bodies": {}, "constraints": {}}, str(path))
    assert path.read_bytes() == EMPTY_SCENE_TEXT
    assert os.stat(str(path)).st_mode & 0o777 == 0o600


def test_saving_through_a_link_writes_its_target_and_keeps_the_link(tmp_path, temporary_files):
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


def test_saving_to_a_device_that_is_full_fails():
    with pytest.raises(OSError) as raised:
        morvex_bullet.save({"bodies": {}, "constraints": {}}, "/dev/full")
    assert raised.value.errno == errno.ENOSPC


@pytest.mark.parametrize("name", ["n" * 250 + ".json", "é" * 125 + ".json"], ids=["ascii", "two-byte characters"])
def test_the_longest_names_are_written(tmp_path, temporary_files, name):
    assert len(os.fsencode(name)) == 255
    morvex_bullet.save({"bodies": {}, "constraints": {}}, str(tmp_path / name))
    assert os.listdir(str(tmp_path)) == [name]
    assert (tmp_path / name).read_bytes() == EMPTY_SCENE_TEXT


def test_the_file_reaches_the_disk_before_its_name_and_the_name_after(tmp_path, temporary_files, monkeypatch):
    steps = []

    def recorded(step, call):
        def record(*arguments, **options):
            result = call(*arguments, **options)
            steps.append(step(*arguments))
            return result
        monkeypatch.setattr(os, call.__name__, record)

    def synced(handle):
        status = os.fstat(handle)
        return "sync " + ("directory" if stat.S_ISDIR(status.st_mode) else "file of %d names" % status.st_nlink)
    recorded(synced, os.fsync)
    recorded(lambda source, destination, **_: "link", os.link)
    recorded(lambda source, destination: "rename to " + os.path.basename(destination), os.replace)
    morvex_bullet.save({"bodies": {}, "constraints": {}}, str(tmp_path / "scene.json"))
    assert steps == {"unnamed": ["sync file of 0 names", "link", "rename to scene.json", "sync directory"],
                     "named": ["sync file of 1 names", "rename to scene.json", "sync directory"]}[temporary_files]


# A save that takes long enough to be killed in the middle of.
KILLED_SAVE = """import sys, morvex_bullet
morvex_bullet.save(b"BULLETf-v324" + bytes(64 << 20), sys.argv[1])
"""


def opens_a_file_in(process, directory):
    """Whether the process has a file of directory open."""
    descriptors = "/proc/%d/fd" % process.pid
    try:
        return any(os.readlink(os.path.join(descriptors, name)).startswith(directory + os.sep)
                   for name in os.listdir(descriptors))
    except FileNotFoundError:
        return False


@pytest.mark.parametrize("old", [None, b"old contents"], ids=["new file", "over a file"])
def test_a_save_killed_while_writing_leaves_no_file(tmp_path, old):
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([BUILD_DIR, PACKAGE_PARENT]))
    directory = tmp_path / "out"
    directory.mkdir()
    target = directory / "scene.bullet"
    randomness = random.Random(14)
    for _ in range(4):
        if old is not None:
            target.write_bytes(old)
        process = subprocess.Popen([sys.executable, "-c", KILLED_SAVE, str(target)], env=environment)
        while not opens_a_file_in(process, str(directory)):
            assert process.poll() is None
        time.sleep(randomness.uniform(0, 0.005))
        process.kill()
        assert process.wait(timeout=60) == -signal.SIGKILL
        assert os.listdir(str(directory)) == ([] if old is None else ["scene.bullet"])
        if old is not None:
            assert target.read_bytes() == old


def test_the_longest_path_is_written(tmp_path, temporary_files):
    """Temporary files are named in their directory: the path to one may be longer than any path."""
    name = "scene.json"
    directory = str(tmp_path)
    while True:
        room = PATH_MAX - 1 - len(os.fsencode(os.path.join(directory, "", name))) - 1
        if room <= 0:
            break
        directory = os.path.join(directory, "d" * min(room, NAME_MAX))
    os.makedirs(directory)
    target = os.path.join(directory, name)
    assert len(os.fsencode(target)) == PATH_MAX - 1
    morvex_bullet.save({"bodies": {}, "constraints": {}}, target)
    with open(target, "rb") as written:
        assert written.read() == EMPTY_SCENE_TEXT
    assert os.listdir(directory) == [name]


# A save by a user other than root, who may not link a descriptor itself or read a directory it
# may write to; under root, as the user nobody.
UNPRIVILEGED_SAVE = """import sys, morvex_bullet
from morvex_bullet import document_files
if sys.argv[2] == "named":
    document_files._unnamed_file = lambda place: None
morvex_bullet.save({"bodies": {}, "constraints": {}}, sys.argv[1])
"""
NOBODY = 65534


def unprivileged():
    if os.geteuid() == 0:
        os.setgid(NOBODY)
        os.setuid(NOBODY)


@pytest.fixture(scope="module")
def readable_package():
    """The module and the package copied where any user may read them: the build tree may sit in a
    directory only its owner can enter."""
    with tempfile.TemporaryDirectory() as place:
        os.chmod(place, 0o755)
        for module in glob.glob(os.path.join(BUILD_DIR, "_morvex_bullet_api*.so")):
            shutil.copy(module, place)
        shutil.copytree(os.path.join(PACKAGE_PARENT, "morvex_bullet"), os.path.join(place, "morvex_bullet"))
        yield place


@pytest.mark.parametrize("way", ["unnamed", "named"])
def test_an_unprivileged_user_saves_into_a_directory_it_may_only_write_to(way, readable_package):
    environment = dict(os.environ, PYTHONPATH=readable_package)
    with tempfile.TemporaryDirectory() as directory:
        if os.geteuid() == 0:
            os.chown(directory, NOBODY, -1)
        os.chmod(directory, 0o333)
        target = os.path.join(directory, "scene.json")
        result = subprocess.run([sys.executable, "-c", UNPRIVILEGED_SAVE, target, way], preexec_fn=unprivileged,
                                env=environment, capture_output=True, timeout=60)
        assert (result.returncode, result.stderr) == (0, b"")
        os.chmod(directory, 0o700)
        assert os.listdir(directory) == ["scene.json"]
        with open(target, "rb") as written:
            assert written.read() == EMPTY_SCENE_TEXT

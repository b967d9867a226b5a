"""The files a .gltf's buffers name, read as untrusted input by load, from_gltf and the command
line: only regular files inside the asset's directory, no further than byteLength; and glTF told
from a scene document by glTF's own structure."""
import base64
import json
import os

import pytest

from morvex_bullet import _core
import morvex_bullet
from morvex_bullet.buffer_files import buffer_files
from scene_files import EXAMPLES, run

STACK = [path for path in EXAMPLES if path.endswith("stack.json")][0]


def stack_asset():
    """The stack example's glTF JSON, and the bytes of its one buffer."""
    asset = json.loads(_core.convert_to_gltf(morvex_bullet.load(STACK), binary=False))
    return asset, base64.b64decode(asset["buffers"][0]["uri"].split(",", 1)[1])


@pytest.fixture
def asset_directory(tmp_path):
    """A directory "asset" holding scene.bin (the stack's buffer) and links, a fifo and a
    directory; beside it outside.bin, the same bytes."""
    _, data = stack_asset()
    directory = tmp_path / "asset"
    (directory / "parts").mkdir(parents=True)
    (directory / "scene.bin").write_bytes(data)
    (directory / "longer.bin").write_bytes(data + b"more than the buffer holds")
    (directory / "short.bin").write_bytes(data[:10])
    (tmp_path / "outside.bin").write_bytes(data)
    os.symlink("../scene.bin", str(directory / "parts" / "link.bin"))
    os.symlink("../outside.bin", str(directory / "leaving.bin"))
    os.symlink("/dev/zero", str(directory / "zero.bin"))
    os.mkfifo(str(directory / "pipe.bin"))
    return directory


def write_gltf(directory, uri):
    asset, data = stack_asset()
    asset["buffers"][0]["uri"] = uri
    path = directory / "scene.gltf"
    path.write_text(json.dumps(asset))
    return str(path)


def expected_document():
    return morvex_bullet.from_gltf(morvex_bullet.to_gltf(morvex_bullet.load(STACK)))


@pytest.mark.parametrize("uri", ["scene.bin", "parts/../scene.bin", "parts/link.bin", "longer.bin",
                                 "./parts/%2E%2E/scene.bin", "scene.bin?version=2#buffer"])
def test_a_file_inside_the_directory_is_read(asset_directory, uri):
    assert morvex_bullet.load(write_gltf(asset_directory, uri)) == expected_document()


REFUSED = [
    ("../outside.bin", "Buffer #0: uri '../outside.bin' leaves the asset's directory"),
    ("parts/../../outside.bin", "Buffer #0: uri 'parts/../../outside.bin' leaves the asset's directory"),
    ("leaving.bin", "Buffer #0: uri 'leaving.bin' leaves the asset's directory"),
    ("zero.bin", "Buffer #0: uri 'zero.bin' leaves the asset's directory"),
    ("/etc/passwd", "Buffer #0: uri '/etc/passwd' is an absolute path, where a buffer's file must be in the "
                    "asset's directory"),
    ("%2Fetc%2Fpasswd", "Buffer #0: uri '%2Fetc%2Fpasswd' is an absolute path, where a buffer's file must be in "
                        "the asset's directory"),
    ("/dev/zero", "Buffer #0: uri '/dev/zero' is an absolute path, where a buffer's file must be in the "
                  "asset's directory"),
    ("file:///etc/passwd", "Buffer #0: uri 'file:///etc/passwd' is a URI of scheme 'file', where only data: URIs "
                           "and relative paths are read"),
    ("https://example.com/scene.bin", "Buffer #0: uri 'https://example.com/scene.bin' is a URI of scheme 'https', "
                                      "where only data: URIs and relative paths are read"),
    ("", "Buffer #0: uri '' names no file"),
    ("parts", "Buffer #0: uri 'parts' names a directory, not a regular file"),
    (".", "Buffer #0: uri '.' names a directory, not a regular file"),
    ("short.bin", "Buffer #0: uri 'short.bin' names a file of 10 bytes, shorter than the buffer's byteLength "
                  "of {byte_length}"),
    ("missing.bin", "Buffer #0: uri 'missing.bin' names no file in the asset's directory"),
    ("scene.bin/more", "Buffer #0: uri 'scene.bin/more' cannot be read: Not a directory"),
    ("a%00b.bin", "Buffer #0: uri 'a%00b.bin' holds a NUL character, which no file name does"),
    ("\ud800.bin", "Buffer #0: uri '\\ud800.bin' holds a lone surrogate, which no file name does"),
]


@pytest.mark.parametrize("uri, message", REFUSED, ids=[uri or "empty" for uri, _ in REFUSED])
def test_a_uri_that_is_no_regular_file_inside_the_directory_is_refused(asset_directory, uri, message):
    with pytest.raises(ValueError) as raised:
        morvex_bullet.load(write_gltf(asset_directory, uri))
    assert str(raised.value) == message.format(byte_length=stack_asset()[0]["buffers"][0]["byteLength"])


def test_a_device_is_refused_without_reading_it():
    buffers = [{"uri": "zero", "byteLength": 4}]
    with pytest.raises(ValueError) as raised:
        buffer_files(buffers, "/dev")
    assert str(raised.value) == "Buffer #0: uri 'zero' names a character device, not a regular file"


def test_a_fifo_is_refused_without_blocking(asset_directory):
    """In a process of its own, which the test's timeout ends if the fifo blocks it."""
    path = write_gltf(asset_directory, "pipe.bin")
    result = run("to-json", path, "-o", "-")
    assert (result.returncode, result.stdout, result.stderr) == (
        1, b"", ("%s: Buffer #0: uri 'pipe.bin' names a fifo, not a regular file\n" % path).encode())


def test_the_command_line_reads_buffer_files_beside_the_gltf_only(asset_directory):
    inside = write_gltf(asset_directory, "scene.bin")
    result = run("to-json", inside, "-o", "-", cwd=str(asset_directory.parent))
    assert (result.returncode, result.stderr) == (0, b"")
    assert json.loads(result.stdout) == expected_document()
    result = run("info", write_gltf(asset_directory, "../outside.bin"))
    assert (result.returncode, result.stderr) == (
        1, ("%s: Buffer #0: uri '../outside.bin' leaves the asset's directory\n" % inside).encode())


def test_standard_input_has_no_directory_to_read_files_from(asset_directory):
    with open(write_gltf(asset_directory, "scene.bin"), "rb") as source:
        result = run("to-json", "-", "-o", "-", stdin=source.read(), cwd=str(asset_directory))
    assert (result.returncode, result.stdout) == (1, b"")
    assert result.stderr == (b"<stdin>: Buffer #0: uri 'scene.bin' names a file, and glTF data read without its "
                             b"file's path has no directory to find it in\n")


def test_bytes_take_only_buffers_they_hold_unless_the_caller_gives_the_files(asset_directory):
    with open(write_gltf(asset_directory, "scene.bin"), "rb") as source:
        data = source.read()
    with pytest.raises(ValueError) as raised:
        morvex_bullet.from_gltf(data)
    assert str(raised.value) == ("Buffer #0: uri 'scene.bin' names a file, and glTF data read without its file's "
                                 "path has no directory to find it in")
    given = [(asset_directory / "scene.bin").read_bytes()]
    assert _core.convert_from_gltf(data, given)[0] == expected_document()


def test_a_long_uri_is_shown_cut_on_one_line(asset_directory):
    uri = "../" + "x" * 200 + "\n.bin"
    with pytest.raises(ValueError) as raised:
        morvex_bullet.load(write_gltf(asset_directory, uri))
    assert str(raised.value) == "Buffer #0: uri '../%s...' leaves the asset's directory" % ("x" * 94)


def scene_document_with_asset():
    document = morvex_bullet.load(STACK)
    document["asset"] = {"version": "2.0", "generator": "a scene tool"}
    return document


def test_a_document_with_an_asset_object_stays_a_document(tmp_path):
    document = scene_document_with_asset()
    path = tmp_path / "scene.json"
    path.write_text(json.dumps(document))
    with pytest.warns(morvex_bullet.DocumentWarning, match="^/asset: unknown key$"):
        assert morvex_bullet.load(str(path)) == document
    result = run("to-bullet", str(path))
    assert (result.returncode, result.stderr) == (0, ("%s: warning: /asset: unknown key\n" % path).encode())
    assert len(morvex_bullet.load(str(tmp_path / "scene.bullet"))["bodies"]) == len(document["bodies"]) == 8
    result = run("info", str(path))
    assert result.returncode == 0
    assert b"bodies             8: 1 static, 7 dynamic" in result.stdout
    result = run("validate", str(path))
    assert (result.returncode, result.stderr) == (0, ("%s: warning: /asset: unknown key\n" % path).encode())


@pytest.mark.parametrize("value, is_gltf", [
    ({"asset": {"version": "2.0"}}, True),
    ({"asset": {"version": "2.0"}, "bodies": {}}, False),
    ({"asset": {"version": 2.0}}, False),
    ({"asset": "2.0"}, False),
    ({"asset": {}, "nodes": []}, False),
])
def test_glTF_is_told_by_an_asset_object_with_a_version_string_and_no_bodies(tmp_path, value, is_gltf):
    path = tmp_path / "scene.json"
    path.write_text(json.dumps(value))
    expected = _core.convert_from_gltf(path.read_bytes(), allow_empty=True)[0] if is_gltf else value
    assert morvex_bullet.load(str(path), allow_empty=True) == expected

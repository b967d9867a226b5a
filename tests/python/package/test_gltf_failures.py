"""Every failure of glTF reading through from_gltf and load is a ValueError with a message: values
of the wrong type at any place, buffers the reader cannot take, nesting deeper than any reader
goes; never a TypeError, an OSError or a RecursionError."""
import copy
import json
import os
import struct
import warnings

import pytest

import gltf_files
import morvex_bullet
from morvex_bullet import json_text


def write_asset(directory, asset):
    path = str(directory / "scene.gltf")
    with open(path, "w") as file:
        json.dump(asset, file)
    return path


def buffers_case(buffers):
    return {"asset": {"version": "2.0"}, "buffers": buffers}


BUFFER_FAULTS = [
    (5, "The asset's buffers are not a list"),
    (None, "The asset's buffers are not a list"),
    ({"uri": "scene.bin", "byteLength": 4}, "The asset's buffers are not a list"),
    ([5], "Buffer #0 is not an object"),
    ([{"byteLength": 0}, None], "Buffer #1 is not an object"),
    ([{"uri": 5, "byteLength": 4}], "Buffer #0: its uri is not a string"),
    ([{"uri": None, "byteLength": 4}], "Buffer #0: its uri is not a string"),
    ([{"uri": "scene.bin"}], "Buffer #0: its byteLength is not a whole number of 0 or more"),
    ([{"uri": "scene.bin", "byteLength": "4"}], "Buffer #0: its byteLength is not a whole number of 0 or more"),
    ([{"uri": "scene.bin", "byteLength": -4}], "Buffer #0: its byteLength is not a whole number of 0 or more"),
    ([{"uri": "scene.bin", "byteLength": 4.5}], "Buffer #0: its byteLength is not a whole number of 0 or more"),
    # The first item the reader refuses is named, before a later file is looked for.
    ([{"uri": "missing.bin", "byteLength": 4}, {"uri": 5, "byteLength": 4}],
     "Buffer #0: uri 'missing.bin' names no file in the asset's directory"),
    ([{"uri": 5, "byteLength": 4}, {"uri": "missing.bin", "byteLength": 4}], "Buffer #0: its uri is not a string"),
    ([{"uri": "data:application/octet-stream;base64,@@@@", "byteLength": 3}],
     "Buffer #0: its data: URI is not base64"),
    ([{"uri": "loop.bin", "byteLength": 4}],
     "Buffer #0: uri 'loop.bin' cannot be read: Too many levels of symbolic links"),
    ([{"uri": "x" * 300, "byteLength": 4}],
     "Buffer #0: uri '%s...' cannot be read: File name too long" % ("x" * 97)),
]


@pytest.mark.parametrize("buffers, message", BUFFER_FAULTS, ids=[str(i) for i in range(len(BUFFER_FAULTS))])
def test_buffers_the_reader_cannot_take_are_a_value_error(tmp_path, buffers, message):
    (tmp_path / "scene.bin").write_bytes(b"\0" * 4)
    os.symlink("loop.bin", str(tmp_path / "loop.bin"))
    path = write_asset(tmp_path, buffers_case(buffers))
    with pytest.raises(ValueError) as raised:
        morvex_bullet.load(path)
    assert str(raised.value) == message


@pytest.mark.parametrize("buffers, message", BUFFER_FAULTS[:11], ids=[str(i) for i in range(11)])
def test_bytes_of_such_buffers_are_a_value_error_too(buffers, message):
    with pytest.raises(ValueError) as raised:
        morvex_bullet.from_gltf(json.dumps(buffers_case(buffers)).encode())
    assert str(raised.value) == message


def glb_of_text(text):
    """GLB data of one JSON chunk holding text."""
    text += b" " * (-len(text) % 4)
    return struct.pack("<4sII", b"glTF", 2, 20 + len(text)) + struct.pack("<I4s", len(text), b"JSON") + text


DEPTH = 100000
TOO_DEEP = "Can't parse input as glTF: The JSON document was too deep (too many nested objects and arrays)"


@pytest.mark.parametrize("opening, closing", [(b"[", b"]"), (b'{"a":', b"}")])
def test_nesting_deeper_than_the_readers_go_is_a_value_error(tmp_path, opening, closing):
    data = b'{"asset":{"version":"2.0"},"extras":' + opening * DEPTH + b"0" * (opening != b"[") + \
        closing * DEPTH + b"}"
    with pytest.raises(ValueError) as raised:
        morvex_bullet.from_gltf(data)
    assert str(raised.value) == TOO_DEEP
    with pytest.raises(ValueError) as raised:
        morvex_bullet.from_gltf(glb_of_text(data))
    assert str(raised.value) == TOO_DEEP
    (tmp_path / "deep.gltf").write_bytes(data)
    with pytest.raises(ValueError) as raised:
        morvex_bullet.load(str(tmp_path / "deep.gltf"))
    assert str(raised.value) == "Reached object decoding depth limit"


def test_nesting_too_deep_is_a_value_error_without_ujson_too(tmp_path, monkeypatch):
    monkeypatch.setattr(json_text, "ujson", None)
    (tmp_path / "deep.gltf").write_bytes(b'{"asset":{"version":"2.0"},"extras":' + b"[" * DEPTH + b"]" * DEPTH + b"}")
    with pytest.raises(ValueError) as raised:
        morvex_bullet.load(str(tmp_path / "deep.gltf"))
    assert str(raised.value) == "JSON text nested deeper than the reader goes"


# Values put in the place of each value of a file in turn.
WRONG_VALUES = [None, 5, -1, 2.5, "x", True, [], {}]


def places(value, path=()):
    """The path of every value inside value, its own first."""
    yield path
    items = value.items() if isinstance(value, dict) else enumerate(value) if isinstance(value, list) else ()
    for key, item in items:
        yield from places(item, path + (key,))


def replaced(value, path, new):
    result = copy.deepcopy(value)
    if not path:
        return new
    place = result
    for key in path[:-1]:
        place = place[key]
    place[path[-1]] = new
    return result


def test_a_wrong_value_anywhere_gives_a_document_or_a_value_error(tmp_path):
    gltf, _ = gltf_files.written(gltf_files.all_shapes)
    path = gltf.write(str(tmp_path / "shapes.gltf"), gltf_files.BIN_FILE)
    with open(path) as file:
        asset = json.load(file)
    outcomes = {"document": 0, "ValueError": 0}
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", morvex_bullet.LeftOutWarning)
        for place in places(asset):
            for new in WRONG_VALUES:
                with open(path, "w") as file:
                    json.dump(replaced(asset, place, new), file)
                try:
                    morvex_bullet.load(path)
                    outcomes["document"] += 1
                except ValueError as error:
                    assert str(error), place
                    outcomes["ValueError"] += 1
    assert outcomes["document"] > 0 and outcomes["ValueError"] > 0

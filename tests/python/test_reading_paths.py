"""Bullet data in this build's own layout is read straight from its chunks, other data through Bullet's loader.
Every fixture, file of every Bullet version, kept input and example reads the same both ways: the same document
(physics-01 and physics-02), report, text and error message with its reason; only the inputs crafted against the
loader's tables of old pointers are refused by the loader alone. MORVEX_BULLET_READING forces a way."""
import glob
import os

import pytest

import _morvex_bullet_api as module
import morvex_bullet
from conftest import BUILD_DIR
from morvex_bullet import _core
from test_corpus import LOADER_TABLE_INPUTS

TESTS_DIR = os.path.join(os.path.dirname(__file__), "..")
EXAMPLES_DIR = os.path.join(TESTS_DIR, "..", "examples")
FILES = sorted(glob.glob(os.path.join(BUILD_DIR, "tests", "fixtures", "*.bullet")) +
               glob.glob(os.path.join(TESTS_DIR, "fixtures", "bullet-versions", "corpus", "*", "*", "*.bullet")) +
               glob.glob(os.path.join(TESTS_DIR, "corpus", "*.bullet")))
EXAMPLES = sorted(glob.glob(os.path.join(EXAMPLES_DIR, "*.json")))

NOT_NATIVE = "the data is not in this build's own layout"
# Only the loader's tables of old pointers need short chains.
LOADER_TABLES = "a chunk of records does not fit its struct, its old pointer or the loader's tables"
READINGS = {
    "convert_to_json": module.convert_to_json,
    "physics-01 with report": _core.convert_to_json_with_report,
    "physics-02 with report": lambda data: _core.convert_to_json_with_report(data, schema="physics-02"),
    "physics-01 skipping": lambda data: _core.convert_to_json_with_report(data, skip_unsupported=True),
    "physics-02 skipping": lambda data: _core.convert_to_json_with_report(data, True, "physics-02"),
    "text": lambda data: _core.convert_to_json_text(data, indent=1),
}


def outcome(read, data):
    """What a reading gives, NaNs and signs of zero included, or its exception with the reason."""
    try:
        return "result", repr(read(data))
    except ValueError as error:
        return "error", str(error), getattr(error, "reason", None)


def outcomes(data, path, monkeypatch):
    monkeypatch.setenv("MORVEX_BULLET_READING", path)
    return {name: outcome(read, data) for name, read in READINGS.items()}


def file_ids():
    return [os.path.relpath(path, TESTS_DIR) if path.startswith(TESTS_DIR) else os.path.basename(path)
            for path in FILES]


def read_file(path):
    with open(path, "rb") as source:
        return source.read()


def is_refused_as_not_native(outcomes_of_path):
    return all(value == ("error", "Can't parse input as bullet data", NOT_NATIVE)
               for value in outcomes_of_path.values())


@pytest.mark.parametrize("path", FILES, ids=file_ids())
def test_files_read_the_same_both_ways(path, monkeypatch):
    data = read_file(path)
    through_loader = outcomes(data, "loader", monkeypatch)
    from_chunks = outcomes(data, "native", monkeypatch)
    monkeypatch.delenv("MORVEX_BULLET_READING")
    chosen = {name: outcome(read, data) for name, read in READINGS.items()}
    if os.path.basename(path) in LOADER_TABLE_INPUTS:
        assert all(value == ("error", "Can't parse input as bullet data", LOADER_TABLES)
                   for value in through_loader.values())
        assert from_chunks["convert_to_json"][0] == "result"
        assert chosen == from_chunks
        return
    if not is_refused_as_not_native(from_chunks):
        assert from_chunks == through_loader
    assert chosen == through_loader


@pytest.mark.parametrize("path", EXAMPLES, ids=os.path.basename)
def test_examples_read_the_same_both_ways_and_from_their_chunks(path, monkeypatch):
    data = morvex_bullet.to_bullet(morvex_bullet.load(path))
    from_chunks = outcomes(data, "native", monkeypatch)
    assert from_chunks == outcomes(data, "loader", monkeypatch)
    assert from_chunks["convert_to_json"][0] == "result"


def test_the_writers_own_files_are_read_from_their_chunks_and_other_layouts_through_the_loader(monkeypatch):
    fixtures = [path for path in FILES if path.startswith(BUILD_DIR)]
    other_layouts = ("_4_byte_pointers.bullet", "_big_endian.bullet")
    monkeypatch.setenv("MORVEX_BULLET_READING", "native")
    for path in fixtures:
        read = outcome(module.convert_to_json, read_file(path))
        if path.endswith(other_layouts):
            assert read[0] == "error", path
        else:
            assert read[2:] != (NOT_NATIVE,), path
    versions = os.path.join(TESTS_DIR, "fixtures", "bullet-versions", "corpus")
    for layout in ("2.89/float-64", "3.25/float-64", "3.25/float-32", "3.25/double-64"):
        data = read_file(os.path.join(versions, layout, "supported.bullet"))
        assert outcome(module.convert_to_json, data) == ("error", "Can't parse input as bullet data", NOT_NATIVE)
        monkeypatch.setenv("MORVEX_BULLET_READING", "loader")
        assert outcome(module.convert_to_json, data)[0] == "result"
        monkeypatch.setenv("MORVEX_BULLET_READING", "native")


def test_a_header_of_double_precision_over_this_builds_dna_reads_the_same_both_ways(monkeypatch):
    document = morvex_bullet.load(os.path.join(EXAMPLES_DIR, "crate_on_floor.json"))
    data = bytearray(morvex_bullet.to_bullet(document))
    assert data[6:7] == b"f"
    data[6:7] = b"d"
    from_chunks = outcomes(bytes(data), "native", monkeypatch)
    assert from_chunks == outcomes(bytes(data), "loader", monkeypatch)
    assert from_chunks["physics-02 with report"][0] == "result"

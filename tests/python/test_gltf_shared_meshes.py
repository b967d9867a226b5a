"""glTF instancing: many bodies whose colliders are the hull of one mesh. The mesh is read once and
its hull's volume computed once; a document that would take more than 64 times the file's bytes
and 64 MB (or max_document_size) is refused with a ValueError that says so, and memory that runs
out is a MemoryError. The large files run in a child process under an address-space cap."""
import os
import warnings

import pytest

from morvex_bullet import _core
import gltf_files
import morvex_bullet
from child_call import in_child

LIMIT_MESSAGE = ("The document would take more than %d bytes, the limit for this file (by default 64 times the "
                 "file's bytes and 64 MB)")
MIB = 1 << 20


BLOCK = gltf_files.BLOCK_CORNERS


def test_bodies_sharing_a_mesh_each_get_its_points_and_its_volume():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        document = morvex_bullet.from_gltf(gltf_files.shared_hull_file(2000, BLOCK))
    assert [str(warning.message) for warning in caught] == [
        "left out: bodies given a mass from their volume 2000 (b0, b1, b2, b3, b4, ...)"]
    assert len(document["bodies"]) == 2000
    for body in document["bodies"].values():
        assert body["shape"] == {"type": "hull", "points": BLOCK}
        assert body["mass"] == 0.75
    assert type(morvex_bullet.to_bullet(document)) is bytes


def test_a_document_beyond_the_limit_is_refused_saying_so():
    """2,000 bodies share a hull of 100,000 points in a file of 1.5 MB: the document would take
    32 GB. The refusal comes within a cap of 1 GB more than the child holds."""
    data = gltf_files.shared_hull_file(2000, gltf_files.sphere_points(100000))
    assert 1.4 * MIB < len(data) < 1.8 * MIB
    limit = 64 * len(data) + 64 * MIB
    assert in_child("from_gltf", [data.hex(), {}], address_headroom=1 << 30) == (
        "ValueError", LIMIT_MESSAGE % limit)


def test_without_the_limit_memory_that_runs_out_is_a_memory_error():
    data = gltf_files.shared_hull_file(2000, gltf_files.sphere_points(100000))
    assert in_child("from_gltf", [data.hex(), {"max_document_size": 1 << 50}], address_headroom=1 << 30) == (
        "MemoryError", "")


@pytest.mark.parametrize("bodies, limit, refused", [(3, 3 * 2048 + 24 * 8 + 3 * 8 * 160, False),
                                                    (3, 3 * 2048 + 24 * 8 + 3 * 8 * 160 - 1, True),
                                                    (1, 0, True)])
def test_the_limit_given_counts_the_document_and_the_mesh(bodies, limit, refused, tmp_path):
    """A body of a hull takes 2 KB and its names, 160 bytes a point, and the mesh read once its
    24 bytes a point and 4 an index; names b0, b1, b2 are two bytes each."""
    data = gltf_files.shared_hull_file(bodies, BLOCK)
    limit += 2 * bodies + 3 * 4
    path = str(tmp_path / "shared.glb")
    with open(path, "wb") as file:
        file.write(data)
    for read in (lambda: morvex_bullet.from_gltf(data, max_document_size=limit),
                 lambda: morvex_bullet.load(path, max_document_size=limit),
                 lambda: _core.convert_from_gltf(data, None, False, limit)[0]):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            if refused:
                with pytest.raises(ValueError) as raised:
                    read()
                assert str(raised.value) == LIMIT_MESSAGE % limit
            else:
                assert len(read()["bodies"]) == bodies


@pytest.mark.parametrize("value, exception, message", [
    (-1, ValueError, "max_document_size must be from 0 to the largest size_t"),
    (1 << 64, ValueError, "max_document_size must be from 0 to the largest size_t"),
    (1.5, TypeError, "max_document_size must be None or an int, got float"),
])
def test_a_limit_that_is_no_size_is_refused(value, exception, message):
    with pytest.raises(exception) as raised:
        _core.convert_from_gltf(gltf_files.shared_hull_file(1, BLOCK), None, False, value)
    assert str(raised.value) == message


def test_the_default_limit_counts_the_buffers_of_files(tmp_path):
    """A .gltf whose .bin holds the mesh: the limit is of both files' bytes."""
    gltf = gltf_files.GltfFile()
    gltf.node("b0", mesh=gltf.mesh(BLOCK, [0, 1, 2], gltf_files.UNSIGNED_INT),
              physics={"motion": {"mass": 1.0}, "collider": gltf_files.collider(node=0, convex_hull=True)})
    path = gltf.write(str(tmp_path / "rock.gltf"), gltf_files.BIN_FILE)
    files_bytes = os.path.getsize(path) + os.path.getsize(str(tmp_path / "rock.bin"))
    with open(path, "rb") as file:
        text = file.read()
    buffers = [open(str(tmp_path / "rock.bin"), "rb").read()]
    assert _core.convert_from_gltf(text, buffers, False, None) == _core.convert_from_gltf(
        text, buffers, False, 64 * files_bytes + 64 * MIB)
    with pytest.raises(ValueError) as raised:
        _core.convert_from_gltf(text, buffers, False, 2048)
    assert str(raised.value) == LIMIT_MESSAGE % 2048

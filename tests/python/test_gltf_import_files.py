"""Import of glTF files with physics written by hand (gltf_files.py), in each container: the
document each gives, read back through Bullet too, and the message of each construct the
document has no form for, or with skip_unsupported what is left and the report."""
import copy
import json
import os
import warnings

import pytest

import _morvex_bullet_api as module
from morvex_bullet import _core
import gltf_files
import morvex_bullet


def written_file(case, container, directory):
    """The path of the case's file in the container, and what its function says import gives."""
    gltf, expected = gltf_files.written(case)
    return gltf.write(os.path.join(str(directory), case.__name__ + container), container), expected


def module_import(path, skip_unsupported=False):
    """convert_from_gltf of the file, given the bytes of a buffer in a file beside it."""
    with open(path, "rb") as file:
        data = file.read()
    buffers = None
    if path.endswith(".gltf"):
        uris = [buffer.get("uri", "") for buffer in json.loads(data.decode("utf-8")).get("buffers", [])]
        buffers = [None if uri.startswith("data:") else open(os.path.join(os.path.dirname(path), uri), "rb").read()
                   for uri in uris]
    return _core.convert_from_gltf(data, buffers, skip_unsupported)


def as_expected(document, expected):
    """The document with the schema's defaults written out and "$schema" left out, its free
    axes (lower above upper, any values) written FREE where the expected document has FREE."""
    result = copy.deepcopy(document)
    result.pop("$schema", None)
    result.setdefault("coordinate_system", gltf_files.DEFAULT_COORDINATE_SYSTEM)
    for body in result["bodies"].values():
        body["shape"].setdefault("transform", gltf_files.transform())
        if body["shape"]["type"] in ("capsule", "cylinder", "cone"):
            body["shape"].setdefault("axis", "y")
    for name, constraint in result["constraints"].items():
        for kind in ("linear_limits", "angular_limits"):
            limits = constraint[kind]
            wanted = expected["constraints"].get(name, {}).get(kind, {"lower": [0.0] * 3})
            for axis in range(3):
                if wanted["lower"][axis] is gltf_files.FREE and limits["lower"][axis] > limits["upper"][axis]:
                    limits["lower"][axis] = limits["upper"][axis] = gltf_files.FREE
    return result


# What the report of each file that converts whole lists: a mass made from the shape's volume.
REPORTED = {"motions": [{"count": 1, "names": ["Massless"]}]}


def containers(cases):
    return [pytest.param(case, container, id=case.__name__ + container)
            for case in cases for container in gltf_files.CONTAINERS
            if container != gltf_files.BIN_FILE or gltf_files.written(case)[0].data]


@pytest.mark.parametrize("case, container", containers(gltf_files.SUPPORTED))
def test_file_gives_its_document(case, container, tmp_path):
    path, expected = written_file(case, container, tmp_path)
    document, report = module_import(path)
    assert as_expected(document, expected) == expected
    assert list(report.values()) == REPORTED.get(case.__name__, [])


@pytest.mark.parametrize("case", gltf_files.SUPPORTED, ids=lambda case: case.__name__)
def test_document_reads_back_through_bullet(case, tmp_path):
    path, expected = written_file(case, gltf_files.GLB, tmp_path)
    document = module_import(path)[0]
    assert as_expected(module.convert_to_json(module.convert_from_json(document)), expected) == expected


PHYSICS_02 = "http://morvex.example/schemas/physics-02.json"


@pytest.mark.parametrize("case, container", containers(gltf_files.PHYSICS_02_SUPPORTED))
def test_file_of_what_only_physics_02_holds_gives_a_physics_02_document(case, container, tmp_path):
    path, expected = written_file(case, container, tmp_path)
    document, report = module_import(path)
    assert document["$schema"] == PHYSICS_02
    assert as_expected(document, expected) == expected
    assert report == {}


@pytest.mark.parametrize("case", gltf_files.PHYSICS_02_SUPPORTED, ids=lambda case: case.__name__)
def test_physics_02_document_reads_back_through_bullet(case, tmp_path):
    path, expected = written_file(case, gltf_files.GLB, tmp_path)
    document = module_import(path)[0]
    back, _ = _core.convert_to_json_with_report(module.convert_from_json(document), schema="physics-02")
    assert as_expected(back, expected) == expected


@pytest.mark.parametrize("case, container", containers(gltf_files.UNSUPPORTED))
def test_construct_without_document_form_is_named(case, container, tmp_path):
    path, (message, _, _) = written_file(case, container, tmp_path)
    with pytest.raises(ValueError) as raised:
        module_import(path)
    assert str(raised.value) == message


@pytest.mark.parametrize("case", gltf_files.UNSUPPORTED, ids=lambda case: case.__name__)
def test_construct_is_left_out_and_reported_when_asked(case, tmp_path):
    path, (_, expected, left_out) = written_file(case, gltf_files.GLB, tmp_path)
    document, report = module_import(path, skip_unsupported=True)
    assert as_expected(document, expected) == expected
    assert list(report.values()) == [{"count": 1, "names": [left_out]}]


@pytest.mark.parametrize("container", gltf_files.CONTAINERS)
def test_package_loads_each_container(container, tmp_path):
    path, expected = written_file(gltf_files.all_shapes, container, tmp_path)
    assert as_expected(morvex_bullet.load(path), expected) == expected


def test_package_converts_glb_bytes(tmp_path):
    path, expected = written_file(gltf_files.joints, gltf_files.GLB, tmp_path)
    with open(path, "rb") as file:
        assert as_expected(morvex_bullet.from_gltf(file.read()), expected) == expected


def test_package_warns_once_of_what_it_leaves_out(tmp_path):
    path, (message, expected, _) = written_file(gltf_files.tapered_capsule, gltf_files.GLB, tmp_path)
    with open(path, "rb") as file:
        data = file.read()
    with pytest.raises(ValueError) as raised:
        morvex_bullet.from_gltf(data)
    assert str(raised.value) == message
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        document = morvex_bullet.from_gltf(data, skip_unsupported=True)
    assert as_expected(document, expected) == expected
    assert [issubclass(warning.category, UserWarning) for warning in caught] == [True]

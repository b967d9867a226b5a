"""The extension objects of every export against the extensions' own JSON schemas, which the
Khronos validator does not check: KHR_physics_rigid_bodies at the top and on each node,
KHR_implicit_shapes at the top."""
import glob
import json
import os
import sys

import jsonschema
import pytest

from morvex_bullet import _core
from test_gltf import readable_fixtures
from test_round_trip import EXAMPLES, EXAMPLES_DIR

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA_DIR = os.path.join(HERE, "..", "fixtures", "gltf-physics-schemas")
sys.path.insert(0, os.path.join(HERE, "..", "gltf_clients"))

import engine_scenes  # noqa: E402
import world_scenes  # noqa: E402


def load_schemas():
    store = {}
    for path in glob.glob(os.path.join(SCHEMA_DIR, "*.schema.json")):
        with open(path) as file:
            schema = json.load(file)
        store[schema["$id"]] = schema
    return store


SCHEMAS = load_schemas()


def validator(schema_id):
    schema = SCHEMAS[schema_id]
    resolver = jsonschema.RefResolver(base_uri=schema_id, referrer=schema, store=SCHEMAS)
    return jsonschema.Draft202012Validator(schema, resolver=resolver)


TOP_PHYSICS = validator("glTF.KHR_physics_rigid_bodies.schema.json")
TOP_SHAPES = validator("glTF.KHR_implicit_shapes.schema.json")
NODE_PHYSICS = validator("node.KHR_physics_rigid_bodies.schema.json")


def schema_errors(asset):
    """One line per object of the asset's extensions that its schema refuses."""
    checked = [(TOP_PHYSICS, asset.get("extensions", {}).get("KHR_physics_rigid_bodies"), "/extensions/physics"),
               (TOP_SHAPES, asset.get("extensions", {}).get("KHR_implicit_shapes"), "/extensions/shapes")]
    for index, node in enumerate(asset.get("nodes", [])):
        checked.append((NODE_PHYSICS, node.get("extensions", {}).get("KHR_physics_rigid_bodies"),
                        "/nodes/%d (%s)" % (index, node.get("name"))))
    return ["%s%s: %s" % (where, "".join("/%s" % part for part in error.absolute_path), error.message)
            for schema, value, where in checked if value is not None for error in schema.iter_errors(value)]


def exported_documents():
    for name in EXAMPLES:
        with open(os.path.join(EXAMPLES_DIR, name)) as source:
            yield name, json.load(source)
    yield from engine_scenes.all_scenes().items()
    yield from world_scenes.all_scenes().items()
    for path, data, _ in readable_fixtures():
        yield os.path.basename(path), data


def test_every_export_keeps_the_extensions_schemas():
    faults = []
    exported = 0
    for name, source in exported_documents():
        try:
            asset = json.loads(_core.convert_to_gltf(source, binary=False))
        except ValueError:
            continue  # what the export refuses has its own tests
        exported += 1
        faults += ["%s: %s" % (name, line) for line in schema_errors(asset)]
    assert exported > 100
    assert faults == []


@pytest.mark.parametrize("physics, message", [
    ({"motion": {"isKinematic": True, "mass": 0.0}}, "/nodes/0 (n)/motion/mass: 0.0 is less than or equal to the "
                                                      "minimum of 0.0"),
    ({"motion": {"mass": 1.0, "inertiaDiagonal": [1.0, 0.0, 1.0]}},
     "/nodes/0 (n)/motion/inertiaDiagonal/1: 0.0 is less than or equal to the minimum of 0.0"),
    ({"collider": {"geometry": {}}}, "/nodes/0 (n)/collider/geometry: {} is not valid under any of the given schemas"),
])
def test_the_schemas_refuse_what_older_exports_wrote_and_more(physics, message):
    asset = {"nodes": [{"name": "n", "extensions": {"KHR_physics_rigid_bodies": physics}}]}
    assert schema_errors(asset) == [message]

"""Rigid-body scenes between JSON documents and Bullet's binary .bullet format.

    to_bullet(document) -> bytes      a scene document (dict) or JSON text to .bullet bytes
    to_json(data) -> dict             .bullet bytes to a scene document (LeftOutWarning: what it lacks)
    to_json_text(data) -> str         .bullet bytes to JSON text, without the document
    to_gltf(scene) -> bytes           a document or .bullet bytes to GLB, glTF 2.0 with physics
    from_gltf(data) -> dict           GLB or glTF JSON bytes to a scene document (LeftOutWarning: what it lacks)
    load(path), save(value, path)     files of either kind
    validate(document) -> [str]       what makes the document invalid, one line each
    check(document) -> Findings       that, and the warnings: unknown keys, doubtful values
    SCHEMA                            the document's JSON Schema, as a dict
    convert_files(paths, out_dir)     many files, in parallel

The conversions are those of the extension module _morvex_bullet_api, whose
type rules are strict: floats must be Python floats. JSON text, read by `load`
or given to `to_bullet`, is read as JSON means it, whole numbers at float
positions taken as floats.
"""
from typing import Any, Dict, List, Optional, Union

import _morvex_bullet_api

from . import json_text
from .batch import Outcome, convert_files
from .document_files import bullet_from_text, gltf_of, is_bullet, json_file_of_bullet, load, save
from .findings import Findings
from .gltf_files import document_from_gltf
from .left_out import LeftOutWarning, warn_left_out
from .schema import read_schema
from .validation import check, document_errors

__all__ = ["to_bullet", "to_json", "to_json_text", "to_gltf", "from_gltf", "load", "save", "validate", "check",
           "Findings", "SCHEMA", "convert_files", "Outcome", "LeftOutWarning"]

SCHEMA: Dict[str, Any] = read_schema()


def to_bullet(document: Union[Dict[str, Any], str, bytes]) -> bytes:
    """The .bullet bytes of a scene document or of its JSON text (a str, or bytes that are not
    Bullet data, which are returned as they are), with the trailer that records the coordinate
    system. The text is read without making the document."""
    if isinstance(document, bytes) and is_bullet(document):
        return document
    if isinstance(document, (str, bytes)):
        return bullet_from_text(document)[0]
    return _morvex_bullet_api.convert_from_json(document)


def to_json(data: bytes, skip_unsupported: bool = False, schema: str = "physics-02") -> Dict[str, Any]:
    """The scene document of .bullet bytes: physics-02, the whole world in the file's order (a
    later body or constraint of a name used before renamed), or with schema="physics-01" the
    module's convert_to_json document. What it leaves out of them (soft bodies, multibodies,
    physics-01's bodies or constraints of a name used before) is said in one LeftOutWarning;
    with skip_unsupported, bodies and constraints the document has no form for (constraints of
    other kinds, shapes of other kinds) are left out and said there too, instead of failing the
    conversion."""
    document, report = _morvex_bullet_api.convert_to_json_with_report(data, skip_unsupported, schema)
    warn_left_out(report, stacklevel=2)
    return document


def to_json_text(data: Union[bytes, Dict[str, Any]], indent: Optional[int] = None,
                 skip_unsupported: bool = False, schema: str = "physics-02") -> str:
    """The JSON text `save` writes for .bullet bytes or for a document, without the final
    newline: one line, or `indent` spaces per level. What it leaves out of Bullet data,
    skip_unsupported and schema, as for to_json; physics-01 text is made without the document."""
    if isinstance(data, bytes):
        (text, _), _, report = json_file_of_bullet(data, indent, skip_unsupported, schema)
        warn_left_out(report, stacklevel=2)
        return text.decode("ascii")
    return json_text.dumps(data, indent)


def to_gltf(scene: Union[Dict[str, Any], str, bytes]) -> bytes:
    """GLB bytes, glTF 2.0 with KHR_implicit_shapes and KHR_physics_rigid_bodies, of a scene
    document, its JSON text or .bullet bytes: a node per body with its collider and a render
    mesh, joints for the constraints, and in extras what glTF cannot hold exactly."""
    return gltf_of(scene)


def from_gltf(data: bytes, skip_unsupported: bool = False) -> Dict[str, Any]:
    """The scene document of GLB bytes or glTF JSON bytes with the physics extensions (buffers
    in the data; `load` reads the .bin files beside a .gltf). What the document cannot hold
    (cones, several colliders on one body, cone limits, drives, ...) raises ValueError naming
    the node; with skip_unsupported it is left out, and what was left out, with masses made
    from volumes, is said in one LeftOutWarning."""
    return document_from_gltf(data, skip_unsupported, stacklevel=2)


def validate(document: Any) -> List[str]:
    """What makes a document invalid, as lines "JSON path: message" ("/bodies/crate/mass: ..."):
    the schema's errors sorted by path, then the converter's refusal where it names a fault the
    schema does not; empty when to_bullet takes the document as JSON text would carry it and it
    conforms. A document to_bullet takes is judged by that conversion alone; one it refuses
    needs the jsonschema package (Debian: python3-jsonschema) for the schema's report."""
    return document_errors(document)

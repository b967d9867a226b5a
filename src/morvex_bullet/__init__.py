"""Rigid-body scenes between JSON documents and Bullet's binary .bullet format.

    to_bullet(document) -> bytes      a scene document (dict) or JSON text to .bullet bytes
    to_json(data) -> dict             .bullet bytes to a scene document (LeftOutWarning: what it lacks;
                                      NonFiniteWarning: where it keeps NaN or infinity)
    to_json_text(data) -> str         .bullet bytes to JSON text, without the document
    to_gltf(scene) -> bytes           a document or .bullet bytes to GLB, glTF 2.0 with physics
    from_gltf(data) -> dict           GLB or glTF JSON bytes to a scene document (LeftOutWarning: what it lacks)
    load(path), save(value, path)     files of either kind
    validate(document) -> [str]       what makes the document invalid, one line each
    check(document) -> Findings       that, and the warnings: unknown keys, doubtful values
    SCHEMA                            the document's JSON Schema, as a dict
    convert_files(paths, out_dir)     many files, in parallel

The conversions are those of the extension modules _morvex_bullet_api (the
converter's two functions) and morvex_bullet._core (the rest), whose type
rules are strict: floats must be Python floats. The package's functions
take documents and JSON text as JSON means them: whole numbers at float
positions are floats.
"""
# Imported under private names, so that dir() and help() of the package show only its own.
from typing import Any as _Any, Dict as _Dict, List as _List, Optional as _Optional, Union as _Union

import _morvex_bullet_api

from . import _core, json_text
from .batch import Outcome, convert_files
from .check_reasons import noting_reasons
from .document_files import (bullet_from_text, conversion_warnings, gltf_of, is_bullet, json_file_of_bullet, load, save,
                             with_typed_numbers)
from .findings import DocumentWarning, Findings, warn_of
from .gltf_files import document_from_gltf
from .left_out import LeftOutWarning, NonFiniteWarning, warn_left_out
from .schema import read_schema
from .validation import check, document_errors

__all__ = ["to_bullet", "to_json", "to_json_text", "to_gltf", "from_gltf", "load", "save", "validate", "check",
           "Findings", "SCHEMA", "convert_files", "Outcome", "LeftOutWarning", "NonFiniteWarning", "DocumentWarning"]

SCHEMA: _Dict[str, _Any] = read_schema()


def to_bullet(document: _Union[_Dict[str, _Any], str, bytes]) -> bytes:
    """The .bullet bytes of a scene document or of its JSON text (a str, or bytes that are not
    Bullet data, which are returned as they are), with the trailer that records the coordinate
    system. The text is read without making the document. A number that is NaN or infinite
    (or beyond float32) is refused with a ValueError at its path ("/bodies/b0/mass: not a finite
    number"), as by to_gltf. Keys no schema knows and values Bullet takes otherwise than likely
    meant are each said in a DocumentWarning."""
    if isinstance(document, bytes) and is_bullet(document):
        return document
    if isinstance(document, (str, bytes)):
        data, _, found = bullet_from_text(document)
    else:
        data = with_typed_numbers(_morvex_bullet_api.convert_from_json, document)
        found = conversion_warnings(document)
    warn_of(found, stacklevel=2)
    return data


def to_json(data: bytes, skip_unsupported: bool = False, schema: str = "physics-02") -> _Dict[str, _Any]:
    """The scene document of .bullet bytes: physics-02, the whole world in the file's order (a
    later body or constraint of a name used before renamed), or with schema="physics-01" the
    module's convert_to_json document. What it leaves out of them (soft bodies, multibodies,
    physics-01's bodies or constraints of a name used before) is said in one LeftOutWarning;
    with skip_unsupported, bodies and constraints the document has no form for (constraints of
    other kinds, shapes of other kinds) are left out and said there too, instead of failing the
    conversion. Numbers that are NaN or infinite are kept, and said where they are in
    NonFiniteWarnings ("/bodies/b0/mass: not a finite number")."""
    with noting_reasons():
        document, report = _core.convert_to_json_with_report(data, skip_unsupported, schema)
        warn_left_out(report, stacklevel=2)
        return document


def to_json_text(data: _Union[bytes, _Dict[str, _Any]], indent: _Optional[int] = None,
                 skip_unsupported: bool = False, schema: str = "physics-02") -> str:
    """The JSON text `save` writes for .bullet bytes or for a document, without the final
    newline: one line, or `indent` spaces per level. What it leaves out of Bullet data,
    skip_unsupported and schema, as for to_json; the text of Bullet data is made without the document."""
    with noting_reasons():
        if isinstance(data, bytes):
            (text, _), _, report = json_file_of_bullet(data, indent, skip_unsupported, schema)
            warn_left_out(report, stacklevel=2)
            return text.decode("ascii")
        return json_text.dumps(data, indent)


def to_gltf(scene: _Union[_Dict[str, _Any], str, bytes], schema: str = "physics-02") -> bytes:
    """GLB bytes, glTF 2.0 with KHR_implicit_shapes and KHR_physics_rigid_bodies, of a scene
    document, its JSON text or .bullet bytes (read as physics-02, or as physics-01 with
    schema="physics-01"): a node per body with its colliders and a render mesh, joints for the
    constraints, and in extras what glTF cannot hold exactly."""
    with noting_reasons():
        return gltf_of(scene, schema=schema)


def from_gltf(data: bytes, skip_unsupported: bool = False, max_document_size: _Optional[int] = None,
              allow_empty: bool = False) -> _Dict[str, _Any]:
    """The scene document of GLB bytes or glTF JSON bytes with the physics extensions (buffers
    in the data: a uri naming a file raises ValueError; `load` reads the .bin files beside a
    .gltf), a physics-02 document where the file holds what only physics-02 can (cones, planes,
    several colliders on one body, triggers, filters, velocities, an inertiaDiagonal that is not the
    shape's own) or this writer wrote one. What
    the document cannot hold (tapered capsules, cone limits, drives, ...) raises ValueError naming
    the node; with skip_unsupported it is left out, and
    what was left out, with masses made from volumes, is said in one LeftOutWarning. A number
    that is not finite raises ValueError naming the node. Bodies that share a mesh share its
    reading; a document that would take more than max_document_size bytes of memory (None: 64
    times the bytes of the data and its buffers, and 64 MB) raises ValueError, and memory that
    runs out MemoryError. A file without physics (no node uses KHR_physics_rigid_bodies) raises
    ValueError, most likely a model rather than a scene; allow_empty reads it as an empty scene."""
    return document_from_gltf(data, skip_unsupported, stacklevel=2, max_document_size=max_document_size,
                              allow_empty=allow_empty)


def validate(document: _Any) -> _List[str]:
    """What makes a document invalid, as lines "JSON path: message" ("/bodies/crate/mass: ..."):
    the schema's errors sorted by path, then the converter's refusal where it names a fault the
    schema does not; empty when to_bullet takes the document as JSON text would carry it and it
    conforms. A document to_bullet takes is judged by that conversion alone; one it refuses
    needs the jsonschema package (Debian: python3-jsonschema) for the schema's report."""
    return document_errors(document)

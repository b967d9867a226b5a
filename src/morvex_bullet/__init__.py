"""Rigid-body scenes between JSON documents and Bullet's binary .bullet format.

    to_bullet(document) -> bytes      a scene document (dict) to .bullet bytes
    to_json(data) -> dict             .bullet bytes to a scene document
    load(path), save(value, path)     files of either kind
    validate(document) -> [str]       what makes the document invalid, one line each
    check(document) -> Findings       that, and the warnings: unknown keys, suspect values
    SCHEMA                            the document's JSON Schema, as a dict
    convert_files(paths, out_dir)     many files, in parallel

The conversions are those of the extension module _morvex_bullet_api, whose
type rules are strict: floats must be Python floats. `load` reads JSON text as
JSON means it and makes whole numbers at float positions floats.
"""
from typing import Any, Dict, List

import _morvex_bullet_api

from .batch import Outcome, convert_files
from .document_files import load, save
from .findings import Findings
from .schema import read_schema
from .validation import check, document_errors

__all__ = ["to_bullet", "to_json", "load", "save", "validate", "check", "Findings", "SCHEMA", "convert_files",
           "Outcome"]

SCHEMA: Dict[str, Any] = read_schema()


def to_bullet(document: Dict[str, Any]) -> bytes:
    """The .bullet bytes of a scene document, with the trailer that records its coordinate system."""
    return _morvex_bullet_api.convert_from_json(document)


def to_json(data: bytes) -> Dict[str, Any]:
    """The scene document of .bullet bytes."""
    return _morvex_bullet_api.convert_to_json(data)


def validate(document: Any) -> List[str]:
    """What makes a document invalid, as lines "JSON path: message" ("/bodies/crate/mass: ..."):
    the schema's errors sorted by path, then the converter's refusal where it names a fault the
    schema does not; empty when to_bullet takes the document as JSON text would carry it and it
    conforms. A document to_bullet takes is judged by that conversion alone; one it refuses
    needs the jsonschema package (Debian: python3-jsonschema) for the schema's report."""
    return document_errors(document)

"""Rigid-body scenes between JSON documents and Bullet's binary .bullet format.

    to_bullet(document) -> bytes      a scene document (dict) to .bullet bytes
    to_json(data) -> dict             .bullet bytes to a scene document
    load(path), save(value, path)     files of either kind
    validate(document) -> [str]       the schema's complaints, one line each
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
from .schema import read_schema, schema_errors

__all__ = ["to_bullet", "to_json", "load", "save", "validate", "SCHEMA", "convert_files", "Outcome"]

SCHEMA: Dict[str, Any] = read_schema()


def to_bullet(document: Dict[str, Any]) -> bytes:
    """The .bullet bytes of a scene document, with the trailer that records its coordinate system."""
    return _morvex_bullet_api.convert_from_json(document)


def to_json(data: bytes) -> Dict[str, Any]:
    """The scene document of .bullet bytes."""
    return _morvex_bullet_api.convert_to_json(data)


def validate(document: Any) -> List[str]:
    """The schema's errors in a document as lines "JSON path: message", sorted by path; empty
    when the document conforms. Needs the jsonschema package (Debian: python3-jsonschema)."""
    return schema_errors(document, SCHEMA)

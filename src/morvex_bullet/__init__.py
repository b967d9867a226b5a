"""Rigid-body scenes between JSON documents and Bullet's binary .bullet format.

    to_bullet(document) -> bytes      a scene document (dict) or JSON text to .bullet bytes
    to_json(data) -> dict             .bullet bytes to a scene document
    to_json_text(data) -> str         .bullet bytes to JSON text, without the document
    load(path), save(value, path)     files of either kind
    validate(document) -> [str]       the schema's complaints, one line each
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
from .document_files import bullet_from_text, is_bullet, load, save
from .schema import read_schema, schema_errors

__all__ = ["to_bullet", "to_json", "to_json_text", "load", "save", "validate", "SCHEMA", "convert_files", "Outcome"]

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


def to_json(data: bytes) -> Dict[str, Any]:
    """The scene document of .bullet bytes."""
    return _morvex_bullet_api.convert_to_json(data)


def to_json_text(data: Union[bytes, Dict[str, Any]], indent: Optional[int] = None) -> str:
    """The JSON text `save` writes for .bullet bytes (made without the document) or for a
    document, without the final newline: one line, or `indent` spaces per level."""
    if isinstance(data, bytes):
        text: str = _morvex_bullet_api.convert_to_json_text(data, indent)[0]
        return text
    return json_text.dumps(data, indent)


def validate(document: Any) -> List[str]:
    """The schema's errors in a document as lines "JSON path: message", sorted by path; empty
    when the document conforms. Needs the jsonschema package (Debian: python3-jsonschema)."""
    return schema_errors(document, SCHEMA)

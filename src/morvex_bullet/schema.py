"""The JSON Schema of the scene document, shipped beside this file, and checks against it."""
import json
import os
from typing import Any, Dict, List, Tuple

SCHEMA_DIRECTORY = os.path.dirname(os.path.abspath(__file__))
SCHEMA_FILE = os.path.join(SCHEMA_DIRECTORY, "physics-01.json")


def read_schema(path: str = SCHEMA_FILE) -> Dict[str, Any]:
    with open(path, encoding="utf-8") as source:
        schema: Dict[str, Any] = json.load(source)
    return schema


def read_schemas() -> List[Dict[str, Any]]:
    """Every schema of the document shipped beside this file (physics-01.json, ...), in name
    order: the keys any of them knows are known keys."""
    names = sorted(name for name in os.listdir(SCHEMA_DIRECTORY) if name.startswith("physics-")
                   and name.endswith(".json"))
    return [read_schema(os.path.join(SCHEMA_DIRECTORY, name)) for name in names]


def schema_errors(document: Any, schema: Dict[str, Any]) -> List[Tuple[str, str]]:
    """The schema's complaints about a document as (JSON path, message), sorted by path; the path
    in the converter's style ("/bodies/crate/mass", "" for the document itself). Needs the
    jsonschema package (Debian: python3-jsonschema)."""
    try:
        import jsonschema
    except ImportError:
        raise ImportError("validating a document needs the jsonschema package (Debian: python3-jsonschema)") from None
    validator = jsonschema.Draft202012Validator(schema)
    try:
        errors = list(validator.iter_errors(document))
    except RecursionError:
        return [("", "nested too deeply to check against the schema")]
    errors.sort(key=lambda error: [_path_order(part) for part in error.absolute_path])
    return [("".join("/%s" % (part,) for part in error.absolute_path), shortened(error.message)) for error in errors]


def shortened(message: str, limit: int = 200) -> str:
    """A message that quotes a long value, cut in its middle so the complaint at its end stays."""
    if len(message) <= limit:
        return message
    tail = limit // 3
    return "%s ... %s" % (message[:limit - tail], message[-tail:])


def _path_order(part: Any) -> Any:
    return (0, part, "") if isinstance(part, int) else (1, 0, part)

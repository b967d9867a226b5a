"""The JSON Schema of the scene document, shipped beside this file, and checks against it."""
import functools
import json
import os
from typing import Any, Dict, List, Tuple

SCHEMA_DIRECTORY = os.path.dirname(os.path.abspath(__file__))

# The schema of the module's convert_from_json and convert_to_json, and the superset that holds
# the whole world of a Bullet file in its order.
PHYSICS_01 = "physics-01"
PHYSICS_02 = "physics-02"
SCHEMA_NAMES = (PHYSICS_01, PHYSICS_02)
PHYSICS_02_URL = "http://morvex.example/schemas/physics-02.json"


def checked_schema_name(name: str) -> str:
    """The name of a schema documents are written in, or ValueError as the module says it."""
    if name not in SCHEMA_NAMES:
        raise ValueError("schema must be 'physics-01' or 'physics-02', not '%s'" % (name,))
    return name


def read_schema(name: str = PHYSICS_01) -> Dict[str, Any]:
    with open(os.path.join(SCHEMA_DIRECTORY, name + ".json"), encoding="utf-8") as source:
        schema: Dict[str, Any] = json.load(source)
    return schema


def read_schemas() -> List[Dict[str, Any]]:
    """Every schema of the document shipped beside this file (physics-01.json, ...), in name
    order: the keys any of them knows are known keys."""
    names = sorted(name for name in os.listdir(SCHEMA_DIRECTORY) if name.startswith("physics-")
                   and name.endswith(".json"))
    return [read_schema(name[:-len(".json")]) for name in names]


@functools.lru_cache(maxsize=None)
def shared_schema(name: str) -> Dict[str, Any]:
    """The schema of that name, read once; not to be changed."""
    return read_schema(name)


def schema_name_of(document: Any) -> str:
    """The schema a document is read by: physics-02 when its "$schema" names it, physics-01 for
    any other document."""
    named = document.get("$schema") if isinstance(document, dict) else None
    return PHYSICS_02 if named == PHYSICS_02_URL else PHYSICS_01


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

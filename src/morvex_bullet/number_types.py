"""Numbers of JSON text given the Python type the schema's position asks for.

JSON writes 2 and 2.0 alike, but the module takes only floats where the document
holds a float and only ints where it holds an integer (mesh indices). The schema
tells the two kinds of position apart.
"""
from typing import Any, Dict

Schema = Dict[str, Any]


def typed_numbers(value: Any, schema: Schema) -> Any:
    """The value with every int (not bool) at a "number" position of the schema made a float
    and every whole float at an "integer" position made an int, converted in place where it
    sits in a dict or list. Follows the keywords the document's
    schema uses: $ref into $defs, properties, additionalProperties, items, allOf and if/then
    whose "if" tests required keys and const or enum values."""
    return _convert(value, schema, schema)


def _convert(value: Any, schema: Schema, root: Schema) -> Any:
    schema = _resolved(schema, root)
    kind = schema.get("type")
    if kind == "number":
        return _as_float(value)
    if kind == "integer":
        return _as_int(value)
    if kind == "object" and isinstance(value, dict):
        for key, item in value.items():
            item_schema = _property_schema(schema, key, value, root)
            if item_schema is not None:
                value[key] = _convert(item, item_schema, root)
    elif kind == "array" and isinstance(value, list):
        item_schema = _resolved(schema["items"], root)
        if item_schema.get("type") == "number":
            value[:] = [_as_float(item) for item in value]
        elif item_schema.get("type") == "integer":
            if any(isinstance(item, float) for item in value):
                value[:] = [_as_int(item) for item in value]
        elif item_schema.get("type") in ("array", "object"):
            for index, item in enumerate(value):
                value[index] = _convert(item, item_schema, root)
    return value


def _as_float(value: Any) -> Any:
    if not isinstance(value, int) or isinstance(value, bool):
        return value
    try:
        return float(value)
    except OverflowError:
        # Beyond any double: left as it is, so the module names the int it refuses.
        return value


def _as_int(value: Any) -> Any:
    if isinstance(value, float) and value.is_integer():
        return int(value)
    return value


def _resolved(schema: Schema, root: Schema) -> Schema:
    while "$ref" in schema:
        schema = root["$defs"][schema["$ref"].rpartition("/")[2]]
    return schema


def _property_schema(schema: Schema, key: str, value: Dict[str, Any], root: Schema) -> Any:
    found = schema.get("properties", {}).get(key)
    if found is not None:
        return found
    for part in schema.get("allOf", ()):
        if "if" in part and _matches(part["if"], value):
            found = _property_schema(_resolved(part["then"], root), key, value, root)
            if found is not None:
                return found
    return schema.get("additionalProperties")


def _matches(condition: Schema, value: Dict[str, Any]) -> bool:
    if any(key not in value for key in condition.get("required", ())):
        return False
    for key, test in condition.get("properties", {}).items():
        if key in value:
            item = value[key]
            if "const" in test and item != test["const"]:
                return False
            if "enum" in test and item not in test["enum"]:
                return False
    return True

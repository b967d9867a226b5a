"""Numbers of JSON text given the Python type the schema's position asks for.

JSON writes 2 and 2.0 alike, but the module takes only floats where the document
holds a float and only ints where it holds an integer (mesh indices). The schema
tells the two kinds of position apart. It is compiled once into converters that
visit only the parts of a document that can hold numbers.
"""
from typing import Any, Callable, Dict, Optional, Tuple

from .schema_parts import Schema, SchemaCompiler, branches, discriminant

Converter = Callable[[Any], Any]


def number_converter(schema: Schema) -> Converter:
    """A function that gives a document (in place, where numbers sit in dicts and lists) the
    number types of the schema: every int (not bool) at a "number" position becomes a float and
    every whole float at an "integer" position an int. Follows the keywords the document's schema
    uses: $ref into $defs, properties, additionalProperties, items, and allOf of if/then whose
    "if" tests one required key for a const or enum of strings."""
    return _Compiler(schema).compile(schema) or (lambda value: value)


class _Compiler(SchemaCompiler[Converter]):
    def forward(self, compiled: Callable[[], Optional[Converter]]) -> Converter:
        def convert(value: Any) -> Any:
            converter = compiled()
            return value if converter is None else converter(value)
        return convert

    def compile_new(self, schema: Schema) -> Optional[Converter]:
        """The converter of a schema, None when no number can sit below it."""
        kind = schema.get("type")
        if kind == "number":
            return _as_float
        if kind == "integer":
            return _as_int
        if kind == "array" and "items" in schema:
            return self.array_converter(self.resolved(schema["items"]))
        if kind == "object":
            return self.object_converter(schema)
        return None

    def array_converter(self, items: Schema) -> Optional[Converter]:
        if items.get("type") == "number":
            return _floats_in_list
        if items.get("type") == "integer":
            return _ints_in_list
        found = self.compile(items)
        if found is None:
            return None
        convert_item: Converter = found

        def convert(value: Any) -> Any:
            if isinstance(value, list):
                value[:] = [convert_item(item) for item in value]
            return value
        return convert

    def keyed_converters(self, schema: Schema) -> Dict[str, Converter]:
        converters = {}
        for key, item_schema in schema.get("properties", {}).items():
            converter = self.compile(item_schema)
            if converter is not None:
                converters[key] = converter
        return converters

    def branch_converters(self, schema: Schema) -> Tuple[str, Dict[str, Dict[str, Converter]]]:
        """The key an object's if/then branches test, and the converters of the keys each of its
        values brings in."""
        tested, by_value = branches(self.root, schema)
        converters: Dict[str, Dict[str, Converter]] = {}
        for text, then_schemas in by_value.items():
            for then_schema in then_schemas:
                converters.setdefault(text, {}).update(self.keyed_converters(then_schema))
        return tested, converters

    def object_converter(self, schema: Schema) -> Optional[Converter]:
        keyed = self.keyed_converters(schema)
        tested, by_value = self.branch_converters(schema)
        additional = self.compile(schema["additionalProperties"]) if "additionalProperties" in schema else None
        if not keyed and not any(by_value.values()) and additional is None:
            return None

        def convert(value: Any) -> Any:
            if not isinstance(value, dict):
                return value
            for key, converter in keyed.items():
                if key in value:
                    value[key] = converter(value[key])
            tested_value = discriminant(schema, tested, value)
            if isinstance(tested_value, str) and tested_value in by_value:
                for key, converter in by_value[tested_value].items():
                    if key in value:
                        value[key] = converter(value[key])
            if additional is not None:
                for key, item in value.items():
                    if key not in keyed:
                        value[key] = additional(item)
            return value
        return convert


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


# The common case, a list without the other type, is found at C speed.
def _floats_in_list(value: Any) -> Any:
    if isinstance(value, list) and int in map(type, value):
        value[:] = [_as_float(item) for item in value]
    return value


def _ints_in_list(value: Any) -> Any:
    if isinstance(value, list) and float in map(type, value):
        value[:] = [_as_int(item) for item in value]
    return value

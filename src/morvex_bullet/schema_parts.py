"""The parts of the document's schema that walks of a document follow: $ref into $defs, and the
if/then branches that pick an object's keys by the value of one of them (a shape's "type")."""
from typing import Any, Callable, Dict, Generic, List, Optional, Tuple, TypeVar

Schema = Dict[str, Any]
Compiled = TypeVar("Compiled")


class SchemaCompiler(Generic[Compiled]):
    """Compiles the schemas below a root, each once, into what compile_new makes of one: None
    where the walk it serves has nothing to do."""

    def __init__(self, root: Schema) -> None:
        self.root = root
        self.compiled: Dict[int, Optional[Compiled]] = {}

    def resolved(self, schema: Schema) -> Schema:
        return resolved(self.root, schema)

    def compile(self, schema: Schema) -> Optional[Compiled]:
        """A schema below itself (a compound's child shape is a shape) gets, while it compiles, a
        function that calls what it compiles into once that is done."""
        schema = self.resolved(schema)
        key = id(schema)
        if key not in self.compiled:
            done: List[Optional[Compiled]] = []
            self.compiled[key] = self.forward(lambda: done[0])
            done.append(self.compile_new(schema))
            self.compiled[key] = done[0]
        return self.compiled[key]

    def compile_new(self, schema: Schema) -> Optional[Compiled]:
        raise NotImplementedError

    def forward(self, compiled: Callable[[], Optional[Compiled]]) -> Compiled:
        """What calls compiled() when it is called, doing nothing where that is None."""
        raise NotImplementedError


def resolved(root: Schema, schema: Schema) -> Schema:
    """The schema a $ref into the root's $defs stands for; any other schema itself."""
    while "$ref" in schema:
        schema = root["$defs"][schema["$ref"].rpartition("/")[2]]
    return schema


def branches(root: Schema, schema: Schema) -> Tuple[str, Dict[str, List[Schema]]]:
    """The key an object's allOf of if/then tests ("" when it has none), and for each value of
    that key the "then" schemas it brings in. Each "if" must test one required key for a const
    or enum of strings, the same key in every branch."""
    tested = ""
    by_value: Dict[str, List[Schema]] = {}
    for part in schema.get("allOf", ()):
        key, values = _discriminator(part["if"])
        if tested and key != tested:
            raise ValueError("if/then branches that test different keys: %s and %s" % (tested, key))
        tested = key
        for text in values:
            by_value.setdefault(text, []).append(resolved(root, part["then"]))
    return tested, by_value


def discriminant(schema: Schema, tested: str, value: Dict[str, Any]) -> Any:
    """The value of the key the object's branches test, or the key's default where it is absent
    (a branch whose "if" does not require the key holds for its absence too)."""
    if tested in value:
        return value[tested]
    return schema.get("properties", {}).get(tested, {}).get("default")


def _discriminator(condition: Schema) -> Tuple[str, List[str]]:
    """The key and the values of an "if" of the form {"required": [key], "properties":
    {key: {"const": value}}} (or "enum": [values]); without "required", of its one property."""
    (key,) = condition.get("required", list(condition["properties"]))
    test = condition["properties"][key]
    values = [test["const"]] if "const" in test else list(test["enum"])
    if not all(isinstance(value, str) for value in values):
        raise ValueError("an if/then branch on %s tests values that are not strings" % key)
    return key, values

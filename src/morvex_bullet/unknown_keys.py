"""Keys the converter does not read, found by a walk the schema guides: the schema lists every
key the converter reads, object by object (a shape's keys by its "type"), and the converter
ignores the others, so a misspelt optional key silently gives its default."""
import difflib
from typing import Any, Callable, Dict, FrozenSet, List, NamedTuple, Optional

from .findings import finding_line
from .schema_parts import Schema, SchemaCompiler, branches, discriminant


class UnknownKey(NamedTuple):
    """A key of the object at path that the schema does not know, and the keys it knows there."""
    path: str
    key: Any
    known: FrozenSet[str]


# A walk of the value at a path, adding each unknown key to the list given.
Walk = Callable[[Any, str, List[UnknownKey]], None]


def unknown_key_finder(schema: Schema) -> Callable[[Any], List[UnknownKey]]:
    """A function that gives the unknown keys of a document in document order. Objects whose
    keys are names (bodies, constraints) have none unknown; values of the wrong type are left to
    the other checks."""
    walk = _Compiler(schema).compile(schema)

    def find(document: Any) -> List[UnknownKey]:
        found: List[UnknownKey] = []
        if walk is not None:
            walk(document, "", found)
        return found
    return find


def unknown_key_line(unknown: UnknownKey) -> str:
    """The line "PATH: unknown key 'KEY'", with the known key most like it when one is much like
    it."""
    text = "%s" % (unknown.key,)
    closest = difflib.get_close_matches(text, sorted(unknown.known), n=1)
    suggestion = " (did you mean '%s'?)" % closest[0] if closest else ""
    return finding_line(unknown.path, "unknown key '%s'%s" % (text, suggestion))


class _Compiler(SchemaCompiler[Walk]):
    def compile_new(self, schema: Schema) -> Optional[Walk]:
        """The walk of a schema, None when no object can sit below it."""
        kind = schema.get("type")
        if kind == "object":
            return self.object_walk(schema) if "additionalProperties" not in schema else self.names_walk(schema)
        if kind == "array" and "items" in schema:
            return self.array_walk(schema["items"])
        return None

    def array_walk(self, items: Schema) -> Optional[Walk]:
        found = self.compile(items)
        if found is None:
            return None
        walk_item: Walk = found

        def walk(value: Any, path: str, lines: List[UnknownKey]) -> None:
            if isinstance(value, list):
                for index, item in enumerate(value):
                    walk_item(item, "%s/%d" % (path, index), lines)
        return walk

    def names_walk(self, schema: Schema) -> Optional[Walk]:
        """An object of named entries, each of the schema of additionalProperties."""
        found = self.compile(schema["additionalProperties"])
        if found is None:
            return None
        walk_entry: Walk = found

        def walk(value: Any, path: str, lines: List[UnknownKey]) -> None:
            if isinstance(value, dict):
                for name, entry in value.items():
                    walk_entry(entry, "%s/%s" % (path, name), lines)
        return walk

    def keyed_walks(self, properties: Dict[str, Schema]) -> Dict[str, Walk]:
        walks = {}
        for key, item_schema in properties.items():
            walk = self.compile(item_schema)
            if walk is not None:
                walks[key] = walk
        return walks

    def object_walk(self, schema: Schema) -> Walk:
        """An object of fixed keys: those of its properties, and those its if/then branches bring
        in for the value of the key they test. Where that value is none the branches know, any
        branch's keys are known."""
        properties = dict(schema.get("properties", {}))
        tested, by_value = branches(self.root, schema)
        branch_properties = {value: dict(properties, **{key: item for then in thens
                                                        for key, item in then.get("properties", {}).items()})
                             for value, thens in by_value.items()}
        any_branch = dict(properties)
        for keyed in branch_properties.values():
            any_branch.update(keyed)
        known = {value: frozenset(keyed) for value, keyed in branch_properties.items()}
        walks = {value: self.keyed_walks(keyed) for value, keyed in branch_properties.items()}
        known_anywhere, walks_anywhere = frozenset(any_branch), self.keyed_walks(any_branch)

        def walk(value: Any, path: str, lines: List[UnknownKey]) -> None:
            if not isinstance(value, dict):
                return
            tested_value = discriminant(schema, tested, value) if tested else None
            if isinstance(tested_value, str) and tested_value in known:
                keys, key_walks = known[tested_value], walks[tested_value]
            else:
                keys, key_walks = known_anywhere, walks_anywhere
            if not keys.issuperset(value):
                lines.extend(UnknownKey(path, key, keys) for key in value if key not in keys)
            for key, key_walk in key_walks.items():
                if key in value:
                    key_walk(value[key], "%s/%s" % (path, key), lines)
        return walk

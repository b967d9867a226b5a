"""The keys the document's schemas know, object by object: a tree of the objects, arrays and
named entries the schemas describe, and of an object the keys its if/then branches bring in for
the value of the key they test (a shape's keys by its "type"). Several schemas merge into one
tree, in which a key any of them knows at a place is known there.

Only the standard library and schema_parts: the build reads this file too, without the package,
to give the core the same tree."""
from typing import Dict, List, Optional

from .schema_parts import Schema, SchemaCompiler, branches

OBJECT, NAMES, ARRAY = "object", "names", "array"


class KeyNode:
    """An object of fixed keys (OBJECT), an object of named entries (NAMES) or an array (ARRAY),
    at a place below which some object has keys to check.

    keys: of an object, every key any branch knows, in the schemas' order, each with the node of
    its value (None where no object sits below it); base: those known whatever the branch.
    tested and branches: the key the branches test ("" for none) and, for each value of it, the
    keys known then. child: the node of each entry or item."""

    def __init__(self, kind: str) -> None:
        self.kind = kind
        self.keys: Dict[str, Optional["KeyNode"]] = {}
        self.base: Dict[str, Optional["KeyNode"]] = {}
        self.tested = ""
        self.branches: Dict[str, Dict[str, Optional["KeyNode"]]] = {}
        self.child: Optional["KeyNode"] = None

    def known(self, value: object) -> Dict[str, Optional["KeyNode"]]:
        """The keys known in an object whose tested key holds value: every key for a value no
        branch names."""
        if isinstance(value, str) and value in self.branches:
            return self.branches[value]
        return self.keys


def key_tree(schemas: List[Schema]) -> Optional[KeyNode]:
    """The merged tree of the schemas, None when none describes an object."""
    tree: Optional[KeyNode] = None
    for schema in schemas:
        tree = _merged(tree, _Compiler(schema).compile(schema), {})
    return tree


class _Compiler(SchemaCompiler[KeyNode]):
    def compile(self, schema: Schema) -> Optional[KeyNode]:
        """A schema below itself (a compound's child shape is a shape) is one node of the tree,
        which the nodes below it point back to: it is made empty, then filled."""
        schema = self.resolved(schema)
        key = id(schema)
        if key not in self.compiled:
            node = self.compiled[key] = KeyNode(OBJECT)
            filled = self.compile_new(schema)
            if filled is None:
                self.compiled[key] = None
            else:
                node.__dict__.update(filled.__dict__)
        return self.compiled[key]

    def compile_new(self, schema: Schema) -> Optional[KeyNode]:
        kind = schema.get("type")
        if kind == "object" and "additionalProperties" in schema:
            return self._with_child(NAMES, schema["additionalProperties"])
        if kind == "object":
            return self._object(schema)
        if kind == "array" and "items" in schema:
            return self._with_child(ARRAY, schema["items"])
        return None

    def _with_child(self, kind: str, child_schema: Schema) -> Optional[KeyNode]:
        child = self.compile(child_schema)
        if child is None:
            return None
        node = KeyNode(kind)
        node.child = child
        return node

    def _keys(self, properties: Dict[str, Schema]) -> Dict[str, Optional[KeyNode]]:
        return {key: self.compile(item) for key, item in properties.items()}

    def _object(self, schema: Schema) -> KeyNode:
        node = KeyNode(OBJECT)
        properties = schema.get("properties", {})
        every_branch = dict(properties)
        node.tested, by_value = branches(self.root, schema)
        for value, thens in by_value.items():
            keyed = dict(properties)
            for then in thens:
                keyed.update(then.get("properties", {}))
            node.branches[value] = self._keys(keyed)
            every_branch.update(keyed)
        node.keys = self._keys(every_branch)
        node.base = self._keys(properties)
        return node


def _merged(a: Optional[KeyNode], b: Optional[KeyNode], done: Dict[tuple, KeyNode]) -> Optional[KeyNode]:
    """The node that knows what a and b know; a where they are of different kinds."""
    if a is None or b is None or a is b:
        return a or b
    if a.kind != b.kind:
        return a
    pair = (id(a), id(b))
    if pair not in done:
        node = done[pair] = KeyNode(a.kind)
        node.child = _merged(a.child, b.child, done)
        node.keys = _merged_keys(a.keys, b.keys, done)
        node.base = _merged_keys(a.base, b.base, done)
        node.tested = a.tested or b.tested
        for value in list(a.branches) + [value for value in b.branches if value not in a.branches]:
            node.branches[value] = _merged_keys(a.branches.get(value, a.base), b.branches.get(value, b.base), done)
    return done[pair]


def _merged_keys(a: Dict[str, Optional[KeyNode]], b: Dict[str, Optional[KeyNode]],
                 done: Dict[tuple, KeyNode]) -> Dict[str, Optional[KeyNode]]:
    keys = dict(a)
    for key, node in b.items():
        keys[key] = _merged(keys.get(key), node, done)
    return keys

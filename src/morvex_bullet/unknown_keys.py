"""Keys no schema knows, found by a walk of the schemas' key tree: the schemas list every key the
converter reads, object by object (a shape's keys by its "type"), and the converter ignores the
others, so a misspelt optional key silently gives its default."""
import difflib
from typing import Any, Callable, Dict, FrozenSet, Iterable, List, NamedTuple, Optional, Tuple

from .findings import finding_line
from .known_keys import ARRAY, NAMES, KeyNode, key_tree
from .schema import PHYSICS_01, PHYSICS_02, read_schemas, schema_name_of, shared_schema
from .schema_parts import Schema

# What a document of another schema says of a key only physics-02 reads.
PHYSICS_02_KEY = "a physics-02 key in a document without the physics-02 $schema; it is ignored"


class UnknownKey(NamedTuple):
    """A key of the object at path (the key's own) that the schemas do not know, and the keys
    they know there."""
    path: str
    key: str
    known: FrozenSet[str]


_finders: Dict[str, Callable[[Any], List[UnknownKey]]] = {}


def unknown_key_lines(document: Any) -> List[str]:
    """The lines of the keys of a document its schema does not know. In a physics-02 document
    those no schema knows; in any other those physics-01 does not know, a key that only
    physics-02 reads said to be ignored."""
    if schema_name_of(document) == PHYSICS_02:
        return [unknown_key_line(*unknown) for unknown in _finder("")(document)]
    found = _finder(PHYSICS_01)(document)
    if not found:
        return []
    unknown_anywhere = {unknown.path for unknown in _finder("")(document)}
    return [unknown_key_line(*unknown) if unknown.path in unknown_anywhere else
            finding_line(unknown.path, PHYSICS_02_KEY) for unknown in found]


def _finder(name: str) -> Callable[[Any], List[UnknownKey]]:
    """The finder of the keys the schema of that name does not know; "" for every schema."""
    if name not in _finders:
        _finders[name] = unknown_key_finder([shared_schema(name)] if name else read_schemas())
    return _finders[name]


def unknown_key_finder(schemas: List[Schema]) -> Callable[[Any], List[UnknownKey]]:
    """A function that gives the keys of a document none of the schemas knows, with those known
    there, in document order. Objects whose keys are names (bodies, constraints) have none
    unknown; values of the wrong type are left to the other checks."""
    tree = key_tree(schemas)

    def find(document: Any) -> List[UnknownKey]:
        found: List[UnknownKey] = []
        if tree is not None:
            _walk(tree, document, (), found)
        return found
    return find


def unknown_key_line(path: str, key: str, known: Iterable[str]) -> str:
    """The line of an unknown key at path (the key's own), with the known key most like it when
    one is much like it."""
    closest = difflib.get_close_matches(key, sorted(known), n=1)
    suggestion = " (did you mean '%s'?)" % closest[0] if closest else ""
    return finding_line(path, "unknown key%s" % suggestion)


# A JSON path as the walk keeps it: (the parent's path, the key or index), () for the document,
# joined only for a line.
Path = Tuple[Any, ...]


def _joined(path: Path) -> str:
    parts = []
    while path:
        path, part = path
        parts.append("/%s" % (part,))
    return "".join(reversed(parts))


def _walk(node: Optional[KeyNode], value: Any, path: Path, found: List[UnknownKey]) -> None:
    """Unknown keys of an object first, then those below its known keys in the schemas' order."""
    if node is None:
        return
    if node.kind == ARRAY:
        if isinstance(value, list):
            for index, item in enumerate(value):
                _walk(node.child, item, (path, index), found)
        return
    if not isinstance(value, dict):
        return
    if node.kind == NAMES:
        for name, entry in value.items():
            _walk(node.child, entry, (path, name), found)
        return
    known = node.known(value.get(node.tested) if node.tested else None)
    if not known.keys() >= value.keys():
        found.extend(UnknownKey(_joined((path, key)), "%s" % (key,), frozenset(known)) for key in value
                     if key not in known)
    for key, below in known.items():
        if below is not None and key in value:
            _walk(below, value[key], (path, key), found)

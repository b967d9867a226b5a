"""Keys no schema knows, found by a walk of the schemas' key tree: the schemas list every key the
converter reads, object by object (a shape's keys by its "type"), and the converter ignores the
others, so a misspelt optional key silently gives its default."""
import difflib
from typing import Any, Callable, Dict, Iterable, List, Optional, Tuple

from .findings import finding_line
from .known_keys import ARRAY, NAMES, KeyNode, key_tree
from .schema import read_schemas
from .schema_parts import Schema

_finder: Optional[Callable[[Any], List[str]]] = None


def unknown_key_lines(document: Any) -> List[str]:
    """The lines of the keys of a document that none of the package's schemas knows."""
    global _finder
    if _finder is None:
        _finder = unknown_key_finder(read_schemas())
    return _finder(document)


def unknown_key_finder(schemas: List[Schema]) -> Callable[[Any], List[str]]:
    """A function that gives the lines "PATH/KEY: unknown key" of a document, with the closest
    known key when there is one, in document order. Objects whose keys are names (bodies,
    constraints) have none unknown; values of the wrong type are left to the other checks."""
    tree = key_tree(schemas)
    walk = _compiled(tree, {}) if tree is not None else None

    def find(document: Any) -> List[str]:
        found: List[str] = []
        if walk is not None:
            walk(document, (), found)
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

# A walk of the value at a path, adding a line per unknown key to the list given.
Walk = Callable[[Any, Path, List[str]], None]


def _joined(path: Path) -> str:
    parts = []
    while path:
        path, part = path
        parts.append("/%s" % (part,))
    return "".join(reversed(parts))


def _compiled(node: KeyNode, done: Dict[int, Walk]) -> Walk:
    """The walk of a node, made once: a document of many bodies runs it once per body."""
    if id(node) not in done:
        done[id(node)] = _walk_of(node, done)
    return done[id(node)]


def _walk_of(node: KeyNode, done: Dict[int, Walk]) -> Walk:
    if node.kind in (ARRAY, NAMES):
        assert node.child is not None
        return _items_walk(node.kind == ARRAY, _compiled(node.child, done))
    keyed = {value: _keyed_walk(keys, done) for value, keys in node.branches.items()}
    any_branch = _keyed_walk(node.keys, done)
    if not node.tested:
        return any_branch
    tested = node.tested

    def walk(value: Any, path: Path, lines: List[str]) -> None:
        if isinstance(value, dict):
            discriminant = value.get(tested)
            (keyed.get(discriminant, any_branch) if isinstance(discriminant, str) else any_branch)(value, path, lines)
    return walk


def _items_walk(is_array: bool, walk_item: Walk) -> Walk:
    def walk(value: Any, path: Path, lines: List[str]) -> None:
        if is_array and isinstance(value, list):
            for index, item in enumerate(value):
                walk_item(item, (path, index), lines)
        elif not is_array and isinstance(value, dict):
            for name, entry in value.items():
                walk_item(entry, (path, name), lines)
    return walk


def _keyed_walk(keys: Dict[str, Optional[KeyNode]], done: Dict[int, Walk]) -> Walk:
    """An object's unknown keys first, then those below its known keys in the schemas' order."""
    below = [(key, _compiled(node, done)) for key, node in keys.items() if node is not None]
    known = keys.keys()

    def walk(value: Any, path: Path, lines: List[str]) -> None:
        if not isinstance(value, dict):
            return
        if not known >= value.keys():
            lines.extend(unknown_key_line(_joined((path, key)), "%s" % (key,), known) for key in value
                         if key not in known)
        for key, walk_below in below:
            if key in value:
                walk_below(value[key], (path, key), lines)
    return walk

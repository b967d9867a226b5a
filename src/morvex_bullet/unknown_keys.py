"""Keys no schema knows, found by a walk of the schemas' key tree: the schemas list every key the
converter reads, object by object (a shape's keys by its "type"), and the converter ignores the
others, so a misspelt optional key silently gives its default."""
import difflib
from typing import Any, Callable, Iterable, List, Optional, Tuple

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

    def find(document: Any) -> List[str]:
        found: List[str] = []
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


def _walk(node: Optional[KeyNode], value: Any, path: Path, lines: List[str]) -> None:
    """Unknown keys of an object first, then those below its known keys in the schemas' order."""
    if node is None:
        return
    if node.kind == ARRAY:
        if isinstance(value, list):
            for index, item in enumerate(value):
                _walk(node.child, item, (path, index), lines)
        return
    if not isinstance(value, dict):
        return
    if node.kind == NAMES:
        for name, entry in value.items():
            _walk(node.child, entry, (path, name), lines)
        return
    known = node.known(value.get(node.tested) if node.tested else None)
    if not known.keys() >= value.keys():
        lines.extend(unknown_key_line(_joined((path, key)), "%s" % (key,), known) for key in value
                     if key not in known)
    for key, below in known.items():
        if below is not None and key in value:
            _walk(below, value[key], (path, key), lines)

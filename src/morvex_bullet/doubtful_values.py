"""Values the schema and the converter take that are likely mistakes: a friction or restitution
outside 0..1, which Bullet uses as it is but a .bullet file gives back clamped to 0..1, and a
negative size of a shape."""
from typing import Any, List, Optional

from .findings import finding_line

UNIT_RANGE_KEYS = ("friction", "restitution")
SIZE_KEYS = {"box": ("extents",), "sphere": ("radius",),
             "cylinder": ("radius", "length"), "capsule": ("radius", "length")}


def doubtful_value_lines(document: Any) -> List[str]:
    """The lines "PATH: message" of the doubtful values of a document's bodies, in document
    order. Values of the wrong type are left to the other checks."""
    bodies = document.get("bodies") if isinstance(document, dict) else None
    if not isinstance(bodies, dict):
        return []
    lines: List[str] = []
    for name, body in bodies.items():
        if not isinstance(body, dict):
            continue
        path = "/bodies/%s" % (name,)
        for key in UNIT_RANGE_KEYS:
            value = _number(body.get(key))
            if value is not None and not 0.0 <= value <= 1.0:
                lines.append(finding_line("%s/%s" % (path, key),
                                          "%r is outside 0..1 (a round trip through .bullet clamps it)" % value))
        shape = body.get("shape")
        if isinstance(shape, dict):
            lines.extend(_negative_sizes(shape, path + "/shape"))
    return lines


def _negative_sizes(shape: Any, path: str) -> List[str]:
    kind = shape.get("type")
    lines = []
    for key in SIZE_KEYS.get(kind, ()) if isinstance(kind, str) else ():
        value = shape.get(key)
        sizes = enumerate(value) if isinstance(value, list) else [(None, value)]
        for index, item in sizes:
            size = _number(item)
            if size is not None and size < 0.0:
                place = "%s/%s" % (path, key) if index is None else "%s/%s/%d" % (path, key, index)
                lines.append(finding_line(place, "negative size %r" % size))
    return lines


def _number(value: Any) -> Optional[float]:
    """The value when it is a number (not a bool), else None."""
    return value if isinstance(value, (int, float)) and not isinstance(value, bool) else None

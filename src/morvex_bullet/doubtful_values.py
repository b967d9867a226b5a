"""Values the schema and the converter take that are likely mistakes: a friction or restitution
outside 0..1, which Bullet uses as it is but a .bullet file gives back clamped to 0..1, a
negative size of a shape, and those the core warns of when it converts JSON text."""
import struct
from typing import Any, Dict, Iterator, List, Optional, Tuple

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


# The core's rules (src/scene/doubtful_values.cpp) for a document: a box whose z extent is below
# FLAT_BOX_THICKNESS is Bullet's 2D box; a basis may be off orthonormal by ORTHONORMAL_TOLERANCE.
FLAT_BOX_THICKNESS = 0.0001
ORTHONORMAL_TOLERANCE = 0.0001
AXIS_OF_DIRECTION = {"right": 0, "up": 1, "forward": 2, "backward": 2}
IDENTITY = [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]


def scene_doubt_lines(document: Any) -> List[str]:
    """The lines the core gives of JSON text that converts, for a document: a basis that is not
    orthonormal, a coordinate system whose directions are not three different axes, a box that
    becomes Bullet's 2D box, a kinematic body with a mass, in document order. Values of the wrong
    type are left to the other checks."""
    if not isinstance(document, dict):
        return []
    lines = _coordinate_system_doubts(document.get("coordinate_system"))
    for name, body in _entries(document.get("bodies")):
        path = "/bodies/%s" % (name,)
        _basis_doubt(body.get("transform"), path, "/transform", lines)
        shape = body.get("shape")
        if not isinstance(shape, dict):
            continue
        _basis_doubt(shape.get("transform"), path, "/shape/transform", lines)
        extents = shape.get("extents")
        if shape.get("type") == "box" and isinstance(extents, list) and len(extents) == 3:
            thickness = _number(extents[2])
            if thickness is not None and 0.0 <= _float32(thickness) < FLAT_BOX_THICKNESS:
                lines.append("%s/shape/extents/2: %g makes Bullet's 2D box (btBox2dShape), which Bullet's importer "
                             "drops (\"error: no shape found\")" % (path, thickness))
        if body.get("type") == "kinematic":
            mass = _number(body.get("mass"))
            if mass is not None and mass != 0.0:
                lines.append("%s/mass: a kinematic body with mass %g: Bullet's importer restores no flags and "
                             "rebuilds it as a dynamic body" % (path, mass))
    for name, constraint in _entries(document.get("constraints")):
        _basis_doubt(constraint.get("transform"), "/constraints/%s" % (name,), "/transform", lines)
    return lines


def _float32(value: float) -> float:
    """The value as the converter stores it, narrowed to 32 bits: the float nearest 0.0001 is
    below 0.0001."""
    try:
        narrowed: float = struct.unpack("f", struct.pack("f", value))[0]
    except OverflowError:
        return float(value)
    return narrowed


def _entries(entries: Any) -> Iterator[Tuple[str, Dict[str, Any]]]:
    """The (name, entry) pairs of the entries that are dicts, made one at a time: a list of a
    large scene's pairs would set the collector walking the whole document."""
    if not isinstance(entries, dict):
        return
    for name, entry in entries.items():
        if isinstance(entry, dict):
            yield name, entry


def _coordinate_system_doubts(directions: Any) -> List[str]:
    if not isinstance(directions, list) or len(directions) != 3 or \
            not all(isinstance(direction, str) and direction in AXIS_OF_DIRECTION for direction in directions):
        return []
    if len({AXIS_OF_DIRECTION[direction] for direction in directions}) == 3:
        return []
    return ["/coordinate_system: %s are not three different axes (one right, one up, one forward or backward)"
            % ", ".join(directions)]


def _basis_doubt(transform: Any, path: str, place: str, lines: List[str]) -> None:
    """The line of a transform's basis that is not orthonormal. Most bases are the identity,
    which one comparison tells; the others are multiplied out."""
    basis = transform.get("basis") if isinstance(transform, dict) else None
    if basis is None or basis == IDENTITY:
        return
    try:
        (a0, a1, a2), (b0, b1, b2), (c0, c1, c2) = basis
        error = max(abs(a0 * a0 + a1 * a1 + a2 * a2 - 1.0), abs(b0 * b0 + b1 * b1 + b2 * b2 - 1.0),
                    abs(c0 * c0 + c1 * c1 + c2 * c2 - 1.0), abs(a0 * b0 + a1 * b1 + a2 * b2),
                    abs(a0 * c0 + a1 * c1 + a2 * c2), abs(b0 * c0 + b1 * c1 + b2 * c2))
    except (TypeError, ValueError):
        # Not three triples of numbers: the other checks say so.
        return
    if error > ORTHONORMAL_TOLERANCE:
        lines.append("%s%s/basis: not orthonormal (off by %g): Bullet takes it as a rotation" % (path, place, error))

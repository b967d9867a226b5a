"""Values the schema and the converter take that are likely mistakes: a friction or restitution
outside 0..1, which Bullet uses as it is but a .bullet file gives back clamped to 0..1, a
negative size of a shape, and those the core warns of when it converts JSON text."""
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


# The core's rules (src/scene/doubtful_values.cpp) for a document: a box whose z extent is below
# FLAT_BOX_THICKNESS is Bullet's 2D box; a basis may be off orthonormal by ORTHONORMAL_TOLERANCE.
FLAT_BOX_THICKNESS = 0.0001
ORTHONORMAL_TOLERANCE = 0.0001
AXIS_OF_DIRECTION = {"right": 0, "up": 1, "forward": 2, "backward": 2}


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
        lines.extend(_basis_doubts(body.get("transform"), path + "/transform"))
        shape = body.get("shape") if isinstance(body.get("shape"), dict) else {}
        lines.extend(_basis_doubts(shape.get("transform"), path + "/shape/transform"))
        extents = shape.get("extents")
        if shape.get("type") == "box" and isinstance(extents, list) and len(extents) == 3:
            thickness = _number(extents[2])
            if thickness is not None and 0.0 <= thickness < FLAT_BOX_THICKNESS:
                lines.append("%s/shape/extents/2: %g makes Bullet's 2D box (btBox2dShape), which Bullet's importer "
                             "drops (\"error: no shape found\")" % (path, thickness))
        mass = _number(body.get("mass"))
        if body.get("type") == "kinematic" and mass is not None and mass != 0.0:
            lines.append("%s/mass: a kinematic body with mass %g: Bullet's importer restores no flags and rebuilds "
                         "it as a dynamic body" % (path, mass))
    for name, constraint in _entries(document.get("constraints")):
        lines.extend(_basis_doubts(constraint.get("transform"), "/constraints/%s/transform" % (name,)))
    return lines


def _entries(entries: Any) -> List[Any]:
    """The (name, entry) pairs of the entries that are dicts."""
    if not isinstance(entries, dict):
        return []
    return [(name, entry) for name, entry in entries.items() if isinstance(entry, dict)]


def _coordinate_system_doubts(directions: Any) -> List[str]:
    if not isinstance(directions, list) or len(directions) != 3 or \
            not all(isinstance(direction, str) and direction in AXIS_OF_DIRECTION for direction in directions):
        return []
    if len({AXIS_OF_DIRECTION[direction] for direction in directions}) == 3:
        return []
    return ["/coordinate_system: %s are not three different axes (one right, one up, one forward or backward)"
            % ", ".join(directions)]


def _basis_doubts(transform: Any, path: str) -> List[str]:
    basis = transform.get("basis") if isinstance(transform, dict) else None
    if not isinstance(basis, list) or len(basis) != 3:
        return []
    axes = []
    for axis in basis:
        numbers = [_number(item) for item in axis] if isinstance(axis, list) and len(axis) == 3 else [None]
        if None in numbers:
            return []
        axes.append(numbers)
    error = max(abs(sum(a * b for a, b in zip(axes[i], axes[j])) - (i == j)) for i in range(3) for j in range(i, 3))
    if not error > ORTHONORMAL_TOLERANCE:
        return []
    return ["%s/basis: not orthonormal (off by %g): Bullet takes it as a rotation" % (path, error)]

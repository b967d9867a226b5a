"""The short table that `info` prints for one scene document.

Pure Python on purpose: `info` must work where numpy is not installed.
"""
import math

BODY_TYPES = ("static", "dynamic", "kinematic")
SHAPE_KINDS = ("box", "sphere", "cylinder", "capsule", "hull", "mesh")
DEFAULT_COORDINATE_SYSTEM = ("right", "up", "backward")
IDENTITY_TRANSFORM = {"translation": [0.0, 0.0, 0.0], "basis": [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]}
AXIS_ROWS = {"x": 0, "y": 1, "z": 2}
KEY_WIDTH = 19


def describe_scene(document, file_size=None):
    """Returns the table for one scene: counts, coordinate system, world bounds and,
    when `file_size` (bytes of the file the document came from) is given, the file's size."""
    bodies = document["bodies"]
    rows = [
        ("coordinate system", _coordinate_system_text(document.get("coordinate_system", DEFAULT_COORDINATE_SYSTEM))),
        ("bodies", _bodies_text(bodies)),
        ("shapes", _counts_text([body["shape"]["type"] for body in bodies.values()], SHAPE_KINDS) or "none"),
        ("constraints", str(len(document["constraints"]))),
        ("triangles", str(sum(len(body["shape"]["indices"]) // 3
                              for body in bodies.values() if body["shape"]["type"] == "mesh"))),
    ]
    bounds = scene_bounds(bodies)
    if bounds is None:
        rows.append(("bounds", "empty"))
    else:
        low, high = bounds
        rows.append(("bounds", ", ".join("%s %s .. %s" % (axis, _number(low[i]), _number(high[i]))
                                         for i, axis in enumerate("xyz"))))
        rows.append(("extent", " x ".join(_number(high[i] - low[i]) for i in range(3))))
    if file_size is not None:
        rows.append(("file", "{:,} bytes".format(file_size)))
    return "\n".join(key.ljust(KEY_WIDTH) + value for key, value in rows)


def scene_bounds(bodies):
    """World axis-aligned bounds (low, high) of every placed shape, or None when no
    shape has a finite extent (no bodies, only empty hulls and meshes)."""
    low = [math.inf] * 3
    high = [-math.inf] * 3
    for body in bodies.values():
        for box_low, box_high in _shape_boxes(body):
            for i in range(3):
                if box_low[i] <= box_high[i]:
                    low[i] = min(low[i], box_low[i])
                    high[i] = max(high[i], box_high[i])
    if not all(low[i] <= high[i] for i in range(3)):
        return None
    return low, high


def _shape_boxes(body):
    """Yields the world bounds of the body's shape: one box for a solid, one for all
    the points of a hull or a mesh (none when it has no points)."""
    shape = body["shape"]
    origin, rows = _placement(body["transform"], shape.get("transform", IDENTITY_TRANSFORM))
    kind = shape["type"]
    if kind in ("hull", "mesh"):
        points = [_place(point, origin, rows) for point in shape["points" if kind == "hull" else "vertices"]]
        if points:
            yield [min(p[i] for p in points) for i in range(3)], [max(p[i] for p in points) for i in range(3)]
        return
    if kind == "box":
        half_edges = [0.5 * e for e in shape["extents"]]
        half = [sum(abs(rows[k][i]) * half_edges[k] for k in range(3)) for i in range(3)]
    elif kind == "sphere":
        half = [shape["radius"]] * 3
    else:
        axis = rows[AXIS_ROWS[shape.get("axis", "y")]]
        radius = shape["radius"]
        half_length = 0.5 * shape["length"]
        if kind == "capsule":
            half = [abs(axis[i]) * half_length + radius for i in range(3)]
        else:
            # The end disks of a cylinder reach radius * sin(angle to the world axis).
            half = [abs(axis[i]) * half_length + radius * math.sqrt(max(0.0, 1.0 - axis[i] * axis[i]))
                    for i in range(3)]
    yield [origin[i] - half[i] for i in range(3)], [origin[i] + half[i] for i in range(3)]


def _placement(body_transform, shape_transform):
    """The shape's origin and its local axes (rows) in world coordinates."""
    body_rows = body_transform["basis"]
    origin = _place(shape_transform["translation"], body_transform["translation"], body_rows)
    rows = [_rotate(row, body_rows) for row in shape_transform["basis"]]
    return origin, rows


def _rotate(vector, rows):
    return [vector[0] * rows[0][i] + vector[1] * rows[1][i] + vector[2] * rows[2][i] for i in range(3)]


def _place(point, origin, rows):
    return [origin[i] + point[0] * rows[0][i] + point[1] * rows[1][i] + point[2] * rows[2][i] for i in range(3)]


def _coordinate_system_text(directions):
    return ", ".join("%s %s" % (axis, direction) for axis, direction in zip("xyz", directions))


def _bodies_text(bodies):
    by_type = _counts_text([body["type"] for body in bodies.values()], BODY_TYPES)
    return "%d: %s" % (len(bodies), by_type) if by_type else "0"


def _counts_text(names, order):
    """"3 box, 1 sphere": the names present, counted, in the order given."""
    counts = {}
    for name in names:
        counts[name] = counts.get(name, 0) + 1
    return ", ".join("%d %s" % (counts[name], name) for name in order if name in counts)


def _number(value):
    return "%.6g" % (value + 0.0)

"""The short table that `info` prints for one scene document.

Pure Python on purpose: `info` must work where numpy is not installed.
"""
import math

BODY_TYPES = ("static", "dynamic", "kinematic")
# physics-01's kinds, then physics-02's.
SHAPE_KINDS = ("box", "sphere", "cylinder", "capsule", "hull", "mesh", "cone", "multi_sphere", "plane", "compound")
CONSTRAINT_KINDS = ("6dof", "hinge", "point2point", "slider", "cone_twist", "6dof_spring", "6dof_spring2", "fixed",
                    "gear")
PHYSICS_02 = "http://morvex.example/schemas/physics-02.json"
UNIT_SCALING = [1.0, 1.0, 1.0]
DEFAULT_COORDINATE_SYSTEM = ("right", "up", "backward")
IDENTITY_TRANSFORM = {"translation": [0.0, 0.0, 0.0], "basis": [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]}
AXIS_ROWS = {"x": 0, "y": 1, "z": 2}
KEY_WIDTH = 19


def describe_scene(document, file_size=None):
    """Returns the table for one scene: counts, coordinate system, world bounds and,
    when `file_size` (bytes of the file the document came from) is given, the file's size."""
    bodies = document["bodies"]
    shapes = [shape for body in bodies.values() for shape in _shapes_of(body["shape"])]
    rows = [
        ("coordinate system", _coordinate_system_text(document.get("coordinate_system", DEFAULT_COORDINATE_SYSTEM))),
        ("bodies", _bodies_text(bodies)),
        ("shapes", _counts_text([shape["type"] for shape in shapes], SHAPE_KINDS) or "none"),
        ("constraints", _constraints_text(document)),
        ("triangles", str(sum(len(shape["indices"]) // 3 for shape in shapes if shape["type"] == "mesh"))),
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


def placed_shapes(body):
    """Yields every shape of the body with its origin and local axes (rows) in world
    coordinates: its shape, and a compound's children after it, nested ones too."""
    origin, rows = _placement(body["transform"], body["shape"].get("transform", IDENTITY_TRANSFORM))
    yield from _shape_tree(body["shape"], origin, rows)


def _shapes_of(shape):
    """The shape, and a compound's children after it, nested ones too."""
    yield shape
    if shape["type"] == "compound":
        for child in shape["children"]:
            yield from _shapes_of(child["shape"])


def _shape_tree(shape, origin, rows):
    yield shape, origin, rows
    if shape["type"] != "compound":
        return
    for child in shape["children"]:
        child_placement = {"translation": _place(child["transform"]["translation"], origin, rows),
                           "basis": [_rotate(row, rows) for row in child["transform"]["basis"]]}
        child_origin, child_rows = _placement(child_placement, child["shape"].get("transform", IDENTITY_TRANSFORM))
        yield from _shape_tree(child["shape"], child_origin, child_rows)


def scaled_points(shape):
    """A hull's points or a mesh's vertices as Bullet places them: times the local scaling
    physics-02 keeps apart from them."""
    points = shape["points" if shape["type"] == "hull" else "vertices"]
    scaling = shape.get("scaling", UNIT_SCALING)
    if scaling == UNIT_SCALING:
        return points
    return [[point[i] * scaling[i] for i in range(3)] for point in points]


def _shape_boxes(body):
    """Yields the world bounds of the body's shapes: one box for a solid, one for all
    the points of a hull or a mesh (none when it has no points), one per sphere of a
    multi-sphere; a plane and a compound itself have none."""
    for shape, origin, rows in placed_shapes(body):
        yield from _placed_shape_boxes(shape, origin, rows)


def _placed_shape_boxes(shape, origin, rows):
    kind = shape["type"]
    if kind in ("plane", "compound"):
        return
    if kind in ("hull", "mesh"):
        points = [_place(point, origin, rows) for point in scaled_points(shape)]
        if points:
            yield [min(p[i] for p in points) for i in range(3)], [max(p[i] for p in points) for i in range(3)]
        return
    if kind == "multi_sphere":
        scaling = shape.get("scaling", UNIT_SCALING)
        for sphere in shape["spheres"]:
            # Bullet scales a sphere's centre and its radius along each local axis: an ellipsoid.
            centre = _place([sphere["center"][k] * scaling[k] for k in range(3)], origin, rows)
            half = [math.sqrt(sum((rows[k][i] * sphere["radius"] * scaling[k]) ** 2 for k in range(3)))
                    for i in range(3)]
            yield [centre[i] - half[i] for i in range(3)], [centre[i] + half[i] for i in range(3)]
        return
    if kind == "cone":
        yield _cone_box(shape, origin, rows)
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
            half = [abs(axis[i]) * half_length + _disk_reach(radius, axis[i]) for i in range(3)]
    yield [origin[i] - half[i] for i in range(3)], [origin[i] + half[i] for i in range(3)]


def _disk_reach(radius, axis_component):
    """How far a disk of the radius across a unit axis reaches along a world axis: radius *
    sin(angle between the two)."""
    return radius * math.sqrt(max(0.0, 1.0 - axis_component * axis_component))


def _cone_box(shape, origin, rows):
    """A cone's apex lies half its height up its axis, its base disk half its height down, as
    Bullet's btConeShape places them."""
    axis = rows[AXIS_ROWS[shape.get("axis", "y")]]
    half_length = 0.5 * shape["length"]
    apex = [origin[i] + axis[i] * half_length for i in range(3)]
    base = [origin[i] - axis[i] * half_length for i in range(3)]
    reach = [_disk_reach(shape["radius"], axis[i]) for i in range(3)]
    return ([min(apex[i], base[i] - reach[i]) for i in range(3)], [max(apex[i], base[i] + reach[i]) for i in range(3)])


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
    """"3: 1 static, 2 dynamic", and how many of them are plain collision objects."""
    by_type = _counts_text([body["type"] for body in bodies.values()], BODY_TYPES)
    plain = sum(body.get("collision_object") is True for body in bodies.values())
    if plain:
        by_type += " (%d %s)" % (plain, "collision object" if plain == 1 else "collision objects")
    return "%d: %s" % (len(bodies), by_type) if by_type else "0"


def _constraints_text(document):
    """The number of constraints; for physics-02, each kind counted ("3: 2 hinge, 1 gear")."""
    constraints = document["constraints"]
    if document.get("$schema") != PHYSICS_02 or not constraints:
        return str(len(constraints))
    kinds = _counts_text([constraint.get("type", "6dof") for constraint in constraints.values()], CONSTRAINT_KINDS)
    return "%d: %s" % (len(constraints), kinds)


def _counts_text(names, order):
    """"3 box, 1 sphere": the names present, counted, in the order given."""
    counts = {}
    for name in names:
        counts[name] = counts.get(name, 0) + 1
    return ", ".join("%d %s" % (counts[name], name) for name in order if name in counts)


def _number(value):
    return "%.6g" % (value + 0.0)

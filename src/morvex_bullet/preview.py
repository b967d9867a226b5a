"""Orthographic pictures of a scene document: a view from above and one from the front.

Both views look along world axes chosen by the scene's coordinate system, so a
projection keeps two coordinates of every point. Geometry is built with numpy for
all bodies of a kind at once; matplotlib draws it. Both are imported only when a
picture is made, so the package works without them.
"""
import math
import warnings

from .summary import (AXIS_ROWS, BODY_TYPES, DEFAULT_COORDINATE_SYSTEM, IDENTITY_TRANSFORM, SHAPE_KINDS, UNIT_SCALING,
                      placed_shapes, scaled_points)

BODY_COLOURS = {"static": "#5f6b77", "dynamic": "#0072b2", "kinematic": "#d55e00"}
CONSTRAINT_COLOUR = "#009e73"
# Fills are opaque tints (the colour mixed with white at this strength), so that
# overlapping bodies never darken one another.
FILL_STRENGTH = 0.22
MESH_FILL_STRENGTH = 0.15
MESH_EDGE_STRENGTH = 0.4
MESH_EDGE_PIXELS = 4.0
PATH_CHUNK = 5000
OUTLINE_WIDTH = 1.3
OUTLINE_FULL_PIXELS = 20.0  # bodies smaller than this on the page get thinner outlines

WIDTH, HEIGHT, DPI = 1600, 1100, 100
# Pixel margins around the two stacked views and the column on the right that
# holds the legend.
LEFT, RIGHT_COLUMN, BOTTOM, TOP, GAP = 80, 300, 60, 50, 70

NAMED_BODY_LIMIT = 24
DASHED_CONSTRAINT_LIMIT = 1000  # more constraints are drawn as thin plain lines without joint marks
ROUND_SEGMENTS = 64
ROUND_SEGMENTS_BODIES = 5000  # past this many round bodies, a quarter of the segments will do
AXIS_NAMES = "XYZ"


def render_preview(document, output, picture_format="png"):
    """Writes a picture of the scene document to `output`, a path or a binary stream, in
    matplotlib's picture_format ("png" or "jpeg"). Quiet: numpy's warnings about degenerate
    shapes and matplotlib's about glyphs its font lacks are not written out."""
    np, plotting = _import_plotting()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        scene = _SceneArrays(np, document)
        roles = _axis_roles(document.get("coordinate_system", DEFAULT_COORDINATE_SYSTEM))
        views = [_View(np, scene, *view_axes) for view_axes in _view_axes(roles)]
        figure = _draw(np, plotting, scene, views, roles)
        figure.savefig(output, format=picture_format, dpi=DPI)


def _import_plotting():
    try:
        import numpy
        # The figure draws on its own Agg canvas: no pyplot, no change to the
        # process's matplotlib backend.
        from matplotlib.figure import Figure
        from matplotlib.backends.backend_agg import FigureCanvasAgg
        from matplotlib import collections, lines, patches, patheffects
        from matplotlib.path import Path
        from matplotlib.transforms import offset_copy
        from mpl_toolkits.axes_grid1.anchored_artists import AnchoredSizeBar
    except ImportError as error:
        raise RuntimeError("preview needs matplotlib and numpy (Debian packages python3-matplotlib "
                           "and python3-numpy): %s" % error) from None
    plotting = {"Figure": Figure, "Canvas": FigureCanvasAgg, "collections": collections, "lines": lines,
                "patches": patches, "patheffects": patheffects, "Path": Path, "offset_copy": offset_copy,
                "AnchoredSizeBar": AnchoredSizeBar}
    return numpy, plotting


class _SceneArrays:
    """The bodies of a document as arrays of the pieces drawn: each piece's shape placed in
    the world (origin and local axes as rows), the body it belongs to (`owners`), and the
    parameters of each kind. A body's shape is one piece; a compound's are its children, a
    multi-sphere's its spheres. Planes are kept apart: they are drawn as lines."""

    def __init__(self, np, document):
        bodies = document["bodies"]
        self.names = list(bodies)
        self.types = [body["type"] for body in bodies.values()]
        owners, shapes, body_transforms, shape_transforms = [], [], [], []
        self.planes = []
        for index, body in enumerate(bodies.values()):
            for shape, body_transform, shape_transform in _pieces(body):
                if shape["type"] == "plane":
                    self.planes.append((index,) + _world_plane(shape, body_transform))
                    continue
                owners.append(index)
                shapes.append(shape)
                body_transforms.append(body_transform)
                shape_transforms.append(shape_transform)
        count = len(shapes)
        self.owners = np.array(owners, dtype=int)
        body_rows = np.array([t["basis"] for t in body_transforms], dtype=float).reshape(count, 3, 3)
        body_origins = np.array([t["translation"] for t in body_transforms], dtype=float).reshape(count, 3)
        shape_rows = np.array([t["basis"] for t in shape_transforms], dtype=float).reshape(count, 3, 3)
        shape_origins = np.array([t["translation"] for t in shape_transforms], dtype=float).reshape(count, 3)
        self.rows = shape_rows @ body_rows
        self.origins = body_origins + np.einsum("ni,nij->nj", shape_origins, body_rows)
        self.type_codes = np.array([BODY_TYPES.index(t) for t in self.types], dtype=int)[self.owners]
        kinds = [shape["type"] for shape in shapes]
        self.kind_indices = {kind: np.array([i for i, k in enumerate(kinds) if k == kind], dtype=int)
                             for kind in SHAPE_KINDS}
        self.shapes = shapes
        self.box_extents = np.array([shapes[i]["extents"] for i in self.kind_indices["box"]],
                                    dtype=float).reshape(-1, 3)
        # Spheres, capsules, cylinders and cones, in this order, share one sampled outline.
        round_indices = np.concatenate([self.kind_indices[k] for k in ROUND_KINDS])
        self.round_indices = round_indices
        self.round_kinds = np.repeat(np.arange(len(ROUND_KINDS)), [len(self.kind_indices[k]) for k in ROUND_KINDS])
        self.radii = np.array([shapes[i]["radius"] for i in round_indices], dtype=float)
        self.half_lengths = np.array([0.5 * shapes[i].get("length", 0.0) for i in round_indices], dtype=float)
        self.round_axes = np.array([AXIS_ROWS[shapes[i].get("axis", "y")] for i in round_indices], dtype=int)
        self.constraints = [(c.get("body_a_name"), c.get("body_b_name"), _joint_point(bodies, c))
                            for c in document["constraints"].values()]
        self.triangle_count = sum(len(shapes[i]["indices"]) // 3 for i in self.kind_indices["mesh"])
        self.meshes = {i: _placed_mesh(np, shapes[i], self.origins[i], self.rows[i]) for i in self.kind_indices["mesh"]}


ROUND_KINDS = ("sphere", "capsule", "cylinder", "cone")


def _pieces(body):
    """Yields the body's pieces: (shape, the placement of its frame, its transform in it). A
    body's own shape keeps the body's transform, so that the placement of most pieces is
    worked out for all of them at once."""
    shape = body["shape"]
    if shape["type"] not in ("compound", "multi_sphere", "plane"):
        yield shape, body["transform"], shape.get("transform", IDENTITY_TRANSFORM)
        return
    for leaf, origin, rows in placed_shapes(body):
        placement = {"translation": origin, "basis": rows}
        if leaf["type"] == "multi_sphere":
            yield from _spheres(leaf, placement)
        elif leaf["type"] != "compound":
            yield leaf, placement, IDENTITY_TRANSFORM


def _spheres(shape, placement):
    """A multi-sphere's spheres, their centres and radii scaled as Bullet scales them: a sphere
    scaled unevenly is an ellipsoid, drawn as the hull of points on it."""
    scaling = shape.get("scaling", UNIT_SCALING)
    even = all(abs(factor) == abs(scaling[0]) for factor in scaling)
    for sphere in shape["spheres"]:
        centre = {"translation": [sphere["center"][i] * scaling[i] for i in range(3)],
                  "basis": IDENTITY_TRANSFORM["basis"]}
        if even:
            yield {"type": "sphere", "radius": sphere["radius"] * abs(scaling[0])}, placement, centre
        else:
            semi_axes = [sphere["radius"] * factor for factor in scaling]
            yield {"type": "hull", "points": _ellipsoid_points(semi_axes)}, placement, centre


ELLIPSOID_STEPS = 24


def _ellipsoid_points(semi_axes):
    """Points on an ellipsoid: ELLIPSOID_STEPS around each of its three principal planes and
    between them, enough for its outline in any view along the world's axes."""
    points = []
    for i in range(ELLIPSOID_STEPS):
        longitude = 2 * math.pi * i / ELLIPSOID_STEPS
        for j in range(1, ELLIPSOID_STEPS // 2):
            latitude = math.pi * j / (ELLIPSOID_STEPS // 2) - math.pi / 2
            points.append([semi_axes[0] * math.cos(latitude) * math.cos(longitude),
                           semi_axes[1] * math.cos(latitude) * math.sin(longitude),
                           semi_axes[2] * math.sin(latitude)])
    return points + [[0.0, 0.0, semi_axes[2]], [0.0, 0.0, -semi_axes[2]]]


def _world_plane(shape, placement):
    """A plane's normal and constant in the world: the points p with normal . p = constant."""
    rows = placement["basis"]
    origin = placement["translation"]
    normal = [sum(shape["normal"][k] * rows[k][i] for k in range(3)) for i in range(3)]
    return normal, shape["constant"] + sum(normal[i] * origin[i] for i in range(3))


def _joint_point(bodies, constraint):
    """Where the constraint joins its bodies in the world: physics-01's transform, or a physics-02
    constraint's frame (its pivot; a gear's body origin) in its first body. A world-attached one
    has no line to draw and no point."""
    if "transform" in constraint:
        return constraint["transform"]["translation"]
    side = "a" if "body_a_name" in constraint else "b"
    body = bodies.get(constraint.get("body_%s_name" % side))
    if body is None:
        return [float("nan")] * 3
    local = (constraint.get("frame_in_" + side) or {}).get("translation") or constraint.get("pivot_in_" + side) \
        or [0.0, 0.0, 0.0]
    origin, basis = body["transform"]["translation"], body["transform"]["basis"]
    return [origin[k] + sum(local[i] * basis[i][k] for i in range(3)) for k in range(3)]


class _View:
    """The outlines of every body projected on the plane of two world axes.

    `horizontal` and `vertical` are the world axes drawn across and up the page;
    `toward_axis` and `toward_sign` name the world direction that points at the viewer."""

    def __init__(self, np, scene, title, horizontal, vertical, vertical_flipped, toward_axis, toward_sign):
        self.title = title
        self.horizontal, self.vertical = horizontal, vertical
        self.vertical_flipped = vertical_flipped
        self.toward_axis, self.toward_sign = toward_axis, toward_sign
        plane = [horizontal, vertical]
        count = len(scene.names)
        self._np = np
        self.owners = scene.owners
        # The box around each body's pieces.
        self.body_low = np.full((count, 2), math.inf)
        self.body_high = np.full((count, 2), -math.inf)
        # (body indices, polygons of the same length, one per body), all counter-clockwise
        self.groups = []
        corners = []
        for indices, polygons in self._convex_outlines(np, scene, plane):
            finite = np.isfinite(polygons).all(axis=(1, 2))
            indices, polygons = indices[finite], polygons[finite]
            if len(indices):
                self.groups.append((indices, polygons))
                corners.append(self._place(indices, polygons.min(axis=1), polygons.max(axis=1)))
        self.meshes = []
        for index, (vertices, triangle_indices) in scene.meshes.items():
            triangles = _mesh_triangles(np, vertices[:, plane], triangle_indices)
            if len(triangles):
                self.meshes.append(triangles)
                corners.append(self._place([index], triangles.min(axis=(0, 1))[None], triangles.max(axis=(0, 1))[None]))
        # (low, high) corners of everything drawn, or None when nothing is
        self.bounds = None
        if corners:
            self.bounds = (np.min([low for low, _ in corners], axis=0), np.max([high for _, high in corners], axis=0))
        self.drawn = np.isfinite(self.body_low).all(axis=1)
        self.centres = np.where(self.drawn[:, None], 0.5 * (self.body_low + self.body_high), 0.0)

    def _place(self, indices, low, high):
        """Records where the pieces stand; returns the corners of the box around them."""
        np = self._np
        owners = self.owners[np.asarray(indices, dtype=int)]
        np.minimum.at(self.body_low, owners, low)
        np.maximum.at(self.body_high, owners, high)
        return low.min(axis=0), high.max(axis=0)

    def _convex_outlines(self, np, scene, plane):
        """Yields (body indices, polygons) for boxes, the round kinds and each hull."""
        boxes = scene.kind_indices["box"]
        yield boxes, _box_outlines(np, scene.origins[boxes], scene.rows[boxes], scene.box_extents, plane)
        rounds = scene.round_indices
        yield rounds, _round_outlines(np, scene, rounds, plane)
        yield from _hull_outlines(np, scene, plane)


def _box_outlines(np, origins, rows, extents, plane):
    """The projection of a box is the sum of its three projected half edges taken
    with either sign: a hexagon whose sides are the half edges, doubled, sorted by
    direction."""
    count = len(origins)
    halves = 0.5 * extents[:, :, None] * rows[:, :, plane]
    flip = (halves[:, :, 1] < 0) | ((halves[:, :, 1] == 0) & (halves[:, :, 0] < 0))
    halves[flip] *= -1
    order = np.argsort(np.arctan2(halves[:, :, 1], halves[:, :, 0]), axis=1)
    sides = 2 * np.take_along_axis(halves, order[:, :, None], axis=1)
    steps = np.concatenate([sides, -sides], axis=1)
    start = origins[:, plane] - halves.sum(axis=1)
    polygons = np.empty((count, 6, 2))
    polygons[:, 0] = start
    polygons[:, 1:] = start[:, None] + np.cumsum(steps[:, :5], axis=1)
    return polygons


def _round_outlines(np, scene, indices, plane):
    """Outlines of spheres, capsules and cylinders from their support points in
    evenly spaced directions of the view plane: the point of the shape that lies
    farthest in each direction traces the silhouette in order."""
    segments = ROUND_SEGMENTS if len(indices) <= ROUND_SEGMENTS_BODIES else ROUND_SEGMENTS // 4
    angles = np.linspace(0.0, 2 * math.pi, segments, endpoint=False)
    directions = np.zeros((segments, 3))
    directions[:, plane[0]] = np.cos(angles)
    directions[:, plane[1]] = np.sin(angles)
    count = len(indices)
    axes = scene.rows[indices, scene.round_axes]
    lengths = np.linalg.norm(axes, axis=1)
    axes = axes / np.where(lengths > 0, lengths, 1.0)[:, None]
    along = directions @ axes.T  # (segments, bodies)
    support = np.sign(along).T[:, :, None] * scene.half_lengths[:, None, None] * axes[:, None, :]
    radii = scene.radii[:, None, None]
    disks = scene.round_kinds >= ROUND_KINDS.index("cylinder")
    # Spheres and capsule ends reach the radius in every direction; the end disks
    # of a cylinder and a cone's base reach it only across their axis.
    across = directions[None] - along.T[:, :, None] * axes[:, None, :]
    across_length = np.linalg.norm(across, axis=2, keepdims=True)
    disk = np.where(across_length > 1e-12, across / np.where(across_length > 1e-12, across_length, 1.0), 0.0)
    reach = np.where(disks[:, None, None], disk, directions[None])
    rim = support + radii * reach
    # A cone's support is its apex (half its height up its axis) or a point of its
    # base's rim, whichever lies farther in the direction.
    cones = scene.round_kinds == ROUND_KINDS.index("cone")
    apex = scene.half_lengths[:, None, None] * axes[:, None, :] * np.ones_like(rim)
    base = -scene.half_lengths[:, None, None] * axes[:, None, :] + radii * disk
    apex_farther = np.einsum("nsk,sk->ns", apex - base, directions) > 0
    cone_support = np.where(apex_farther[:, :, None], apex, base)
    support = np.where(cones[:, None, None], cone_support, rim)
    return scene.origins[indices][:, None, plane] + support[:, :, plane]


def _hull_outlines(np, scene, plane):
    """Yields (body indices, polygons) of the hulls, one group per corner count: the
    points of all hulls are placed and sorted at once, then each hull's sorted
    points go through the monotone chain."""
    indices = [i for i in scene.kind_indices["hull"] if len(scene.shapes[i]["points"])]
    if not indices:
        return
    counts = [len(scene.shapes[i]["points"]) for i in indices]
    points = np.array([p for i in indices for p in scaled_points(scene.shapes[i])], dtype=float).reshape(-1, 3)
    owners = np.repeat(indices, counts)
    flat = (scene.origins[owners] + np.einsum("ni,nij->nj", points, scene.rows[owners]))[:, plane]
    ordered = flat[np.lexsort((flat[:, 1], flat[:, 0], owners))].tolist()
    by_corners = {}
    start = 0
    for index, count in zip(indices, counts):
        hull = _convex_hull(ordered[start:start + count])
        start += count
        by_corners.setdefault(len(hull), ([], []))
        by_corners[len(hull)][0].append(index)
        by_corners[len(hull)][1].append(hull)
    for owners_of_group, hulls in by_corners.values():
        yield np.array(owners_of_group, dtype=int), np.array(hulls, dtype=float)


def _convex_hull(points):
    """Counter-clockwise convex hull (monotone chain) of 2-D points sorted by x, then
    y; at least three corners, repeated for a point or a segment."""
    if len(points) < 3:
        return points + points[-1:] * (3 - len(points))

    def chain(sequence):
        kept = []
        for point in sequence:
            while len(kept) >= 2 and _cross(kept[-2], kept[-1], point) <= 0:
                kept.pop()
            kept.append(point)
        return kept[:-1]

    hull = chain(points) + chain(points[::-1])
    return hull if len(hull) >= 3 else [points[0], points[-1], points[-1]]


def _cross(a, b, c):
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])


def _placed_mesh(np, shape, origin, rows):
    """A mesh's vertices in the world and its triangles as rows of three vertex
    numbers; triangles with a number past the vertices are dropped."""
    vertices = origin + np.array(scaled_points(shape), dtype=float).reshape(-1, 3) @ rows
    indices = np.array(shape["indices"], dtype=np.int64)
    indices = indices[:len(indices) // 3 * 3].reshape(-1, 3)
    return vertices, indices[((indices >= 0) & (indices < len(vertices))).all(axis=1)]


def _mesh_triangles(np, projected, indices):
    """The triangles (count, 3, 2) of projected vertices, all counter-clockwise."""
    triangles = projected[indices]
    triangles = triangles[np.isfinite(triangles).all(axis=(1, 2))]
    # Filled as one path by the non-zero rule, every triangle must turn the same way.
    clockwise = _areas(triangles) < 0
    triangles[clockwise] = triangles[clockwise][:, ::-1]
    return triangles


def _axis_roles(directions):
    """Which world axis (0, 1, 2) points up, right and forward or backward. A
    coordinate system that names a direction twice gets the unused axes, in order."""
    roles = {}
    for role, names in (("up", ("up",)), ("right", ("right",)), ("depth", ("forward", "backward"))):
        for axis, direction in enumerate(directions):
            if direction in names and axis not in roles.values():
                roles[role] = axis
                break
    for role in ("up", "right", "depth"):
        if role not in roles:
            roles[role] = min(set(range(3)) - set(roles.values()))
    roles["directions"] = list(directions)
    roles["forward_sign"] = -1 if directions[roles["depth"]] == "backward" else 1
    return roles


def _view_axes(roles):
    """Arguments of the two views: from above, forward up the page; from the front,
    looking forward with up up the page."""
    up, right, depth, forward = roles["up"], roles["right"], roles["depth"], roles["forward_sign"]
    return [("From above", right, depth, forward < 0, up, 1),
            ("From the front", right, up, False, depth, -forward)]


def _layout(np, views):
    """Data limits and pixel boxes of the two stacked views at one common scale."""
    bounds = [view.bounds for view in views]
    present = [b for b in bounds if b is not None]
    if present:
        low_x = min(b[0][0] for b in present)
        high_x = max(b[1][0] for b in present)
    else:
        low_x, high_x = -1.0, 1.0
    spans = [(low_x, high_x)] + [(b[0][1], b[1][1]) if b is not None else (-1.0, 1.0) for b in bounds]
    largest = max(high - low for low, high in spans)
    largest = largest if largest > 0 else 1.0
    # Pad every span and keep the flat ones visible.
    spans = [_widen(low, high, max(high - low + 0.1 * largest, 0.2 * largest)) for low, high in spans]
    plot_width = WIDTH - LEFT - RIGHT_COLUMN
    plot_height = HEIGHT - BOTTOM - TOP - GAP
    heights = [high - low for low, high in spans[1:]]
    width = spans[0][1] - spans[0][0]
    scale = min(plot_width / width, plot_height / sum(heights))
    if plot_width / width > scale:
        spans[0] = _widen(*spans[0], plot_width / scale)
    else:
        spare = plot_height / scale / sum(heights)
        spans[1:] = [_widen(low, high, (high - low) * spare) for low, high in spans[1:]]
    pixel_heights = [round((high - low) * scale) for low, high in spans[1:]]
    front_box = (LEFT, BOTTOM, plot_width, pixel_heights[1])
    top_box = (LEFT, BOTTOM + pixel_heights[1] + GAP, plot_width, pixel_heights[0])
    return spans[0], [spans[1], spans[2]], [top_box, front_box], scale


def _widen(low, high, span):
    middle = 0.5 * (low + high)
    return middle - 0.5 * span, middle + 0.5 * span


def _draw(np, plotting, scene, views, roles):
    figure = plotting["Figure"](figsize=(WIDTH / DPI, HEIGHT / DPI), dpi=DPI)
    plotting["Canvas"](figure)
    x_span, y_spans, boxes, scale = _layout(np, views)
    for view, y_span, box in zip(views, y_spans, boxes):
        axes = figure.add_axes([box[0] / WIDTH, box[1] / HEIGHT, box[2] / WIDTH, box[3] / HEIGHT])
        axes.set_xlim(*x_span)
        axes.set_ylim(*(y_span[::-1] if view.vertical_flipped else y_span))
        _style_axes(axes, view, roles)
        for triangles in view.meshes:
            _draw_mesh(np, plotting, axes, triangles, scale)
        _draw_planes(axes, scene, view, x_span, y_span)
        _draw_outlines(np, plotting, axes, scene, view, _outline_width(np, view, scale))
        _draw_constraints(np, plotting, axes, scene, view)
        if len(scene.names) <= NAMED_BODY_LIMIT:
            _draw_names(plotting, axes, scene, view)
        _draw_scale_bar(plotting, axes, x_span)
        _draw_axis_arrows(plotting, axes, view, roles)
    _draw_legend(np, plotting, figure, scene, views, roles)
    return figure


def _style_axes(axes, view, roles):
    directions = roles["directions"]
    axes.set_title(view.title + _looking_text(view), loc="left", fontsize=11)
    axes.set_xlabel("%s  (%s)" % (AXIS_NAMES[view.horizontal], directions[view.horizontal]), fontsize=9)
    axes.set_ylabel("%s  (%s)" % (AXIS_NAMES[view.vertical], directions[view.vertical]), fontsize=9)
    axes.tick_params(labelsize=8, colors="#555555")
    axes.grid(True, color="#e6e6e6", linewidth=0.6)
    axes.set_axisbelow(True)
    for spine in axes.spines.values():
        spine.set_color("#bbbbbb")


def _looking_text(view):
    """The world direction the viewer looks in, as in ", looking along \u2212Y"."""
    sign = "\u2212" if view.toward_sign > 0 else "+"
    return ", looking along %s%s" % (sign, AXIS_NAMES[view.toward_axis])


def _outline_width(np, view, scale):
    """Outlines in points, thinner as the typical body gets smaller on the page so
    that a crowd of small bodies does not turn into a solid block of outline."""
    sizes = [(polygons.max(axis=1) - polygons.min(axis=1)).max(axis=1) for _, polygons in view.groups]
    if not sizes:
        return OUTLINE_WIDTH
    typical_pixels = float(np.median(np.concatenate(sizes))) * scale
    return min(OUTLINE_WIDTH, max(0.1, OUTLINE_WIDTH * typical_pixels / OUTLINE_FULL_PIXELS))


def _draw_outlines(np, plotting, axes, scene, view, line_width):
    """Flat pale fills of each body type, then every outline above all fills, so
    that no outline hides behind another body."""
    fills, edges = [], []
    for body_type in ("static", "kinematic", "dynamic"):
        code = BODY_TYPES.index(body_type)
        paths = []
        for indices, polygons in view.groups:
            paths += _compound_paths(np, plotting, polygons[scene.type_codes[indices] == code])
        colour = BODY_COLOURS[body_type]
        fills.append(plotting["collections"].PathCollection(
            paths, facecolors=tint(colour, FILL_STRENGTH), edgecolors="none", zorder=2))
        edges.append(plotting["collections"].PathCollection(
            paths, facecolors="none", edgecolors=colour, linewidths=line_width, zorder=3))
    for collection in fills + edges:
        axes.add_collection(collection, autolim=False)


def _draw_mesh(np, plotting, axes, triangles, scale):
    """The triangles filled pale, with their edges when they are large enough on the
    page to be told apart; otherwise only the triangles seen edge on are stroked,
    as a fill would hardly show them."""
    colour = BODY_COLOURS["static"]
    paths = _compound_paths(np, plotting, triangles)
    axes.add_collection(plotting["collections"].PathCollection(
        paths, facecolors=tint(colour, MESH_FILL_STRENGTH), edgecolors="none", zorder=1), autolim=False)
    edges = np.linalg.norm(triangles - np.roll(triangles, 1, axis=1), axis=2)
    if edges.mean() * scale < MESH_EDGE_PIXELS:
        # Seen edge on: less than half a pixel across the longest edge.
        across = _areas(triangles) / np.maximum(edges.max(axis=1), 1e-300) * scale
        paths = _compound_paths(np, plotting, triangles[across < 0.5])
    axes.add_collection(plotting["collections"].PathCollection(
        paths, facecolors="none", edgecolors=tint(colour, MESH_EDGE_STRENGTH), linewidths=0.5, zorder=1), autolim=False)


def _draw_planes(axes, scene, view, x_span, y_span):
    """Each plane seen edge on as a line across the view, in the colour of static bodies; a
    plane facing the viewer would cover the view and is not drawn."""
    for _, normal, constant in scene.planes:
        across, up = normal[view.horizontal], normal[view.vertical]
        if abs(normal[view.toward_axis]) > 1e-9 * math.sqrt(sum(n * n for n in normal)) or across == up == 0:
            continue
        if abs(up) >= abs(across):
            xs = list(x_span)
            ys = [(constant - across * x) / up for x in xs]
        else:
            ys = list(y_span)
            xs = [(constant - up * y) / across for y in ys]
        axes.plot(xs, ys, color=BODY_COLOURS["static"], linewidth=OUTLINE_WIDTH, zorder=1)


def _areas(triangles):
    """Twice the signed area of each triangle (count, 3, 2): positive when counter-clockwise."""
    a, b, c = triangles[:, 0], triangles[:, 1], triangles[:, 2]
    return (b[:, 0] - a[:, 0]) * (c[:, 1] - a[:, 1]) - (b[:, 1] - a[:, 1]) * (c[:, 0] - a[:, 0])


def _compound_paths(np, plotting, polygons, closed=True):
    """Polygons (count, corners, 2) as paths of PATH_CHUNK polygons each: matplotlib
    spends far more on a path object than on its vertices, and Agg slows down on a
    single path of millions of vertices."""
    Path = plotting["Path"]
    count, corners = polygons.shape[:2]
    ends = 1 if closed else 0
    vertices = np.empty((count, corners + ends, 2))
    vertices[:, :corners] = polygons
    codes = np.full((count, corners + ends), Path.LINETO, dtype=Path.code_type)
    codes[:, 0] = Path.MOVETO
    if closed:
        vertices[:, corners] = polygons[:, 0]
        codes[:, corners] = Path.CLOSEPOLY
    return [Path(vertices[start:start + PATH_CHUNK].reshape(-1, 2), codes[start:start + PATH_CHUNK].reshape(-1))
            for start in range(0, count, PATH_CHUNK)]


def _draw_constraints(np, plotting, axes, scene, view):
    """Each constraint as a line from one body through its joint to the other."""
    index = {name: i for i, name in enumerate(scene.names)}
    ends = np.array([(index.get(a, -1), index.get(b, -1)) for a, b, _ in scene.constraints], dtype=int).reshape(-1, 2)
    joints = np.array([joint for _, _, joint in scene.constraints], dtype=float).reshape(-1, 3)
    joints = joints[:, [view.horizontal, view.vertical]]
    known = (ends >= 0).all(axis=1)
    ends, joints = ends[known], joints[known]
    shown = view.drawn[ends].all(axis=1) & np.isfinite(joints).all(axis=1)
    ends, joints = ends[shown], joints[shown]
    if not len(ends):
        return
    lines = np.stack([view.centres[ends[:, 0]], joints, view.centres[ends[:, 1]]], axis=1)
    small = len(lines) <= DASHED_CONSTRAINT_LIMIT
    collection = plotting["collections"].PathCollection(
        _compound_paths(np, plotting, lines, closed=False), facecolors="none", edgecolors=CONSTRAINT_COLOUR,
        linewidths=1.4 if small else 0.3, linestyles="--" if small else "-", alpha=1.0 if small else 0.6, zorder=4)
    axes.add_collection(collection, autolim=False)
    if small:
        axes.plot(joints[:, 0], joints[:, 1], "o", color=CONSTRAINT_COLOUR, markersize=5,
                  markeredgecolor="white", markeredgewidth=0.8, zorder=4)


def _draw_names(plotting, axes, scene, view):
    outline = [plotting["patheffects"].withStroke(linewidth=2.5, foreground="white")]
    for i, name in enumerate(scene.names):
        if view.drawn[i]:
            axes.text(view.centres[i][0], view.centres[i][1], name, fontsize=8, ha="center", va="center",
                      color=_darker(BODY_COLOURS[scene.types[i]]), path_effects=outline, zorder=5, clip_on=True,
                      parse_math=False)


def _draw_scale_bar(plotting, axes, x_span):
    length = _round_length(0.18 * (x_span[1] - x_span[0]))
    label = "%g unit%s" % (length, "" if length == 1 else "s")
    bar = plotting["AnchoredSizeBar"](axes.transData, length, label, "lower right", pad=0.5, borderpad=0.6, sep=4,
                                      frameon=True, size_vertical=0, fontproperties={"size": 8})
    bar.patch.set_alpha(0.85)
    bar.patch.set_edgecolor("#cccccc")
    axes.add_artist(bar)


def _round_length(length):
    """The largest 1, 2 or 5 times a power of ten not above `length`."""
    power = 10.0 ** math.floor(math.log10(length))
    return max(step * power for step in (1, 2, 5) if step * power <= length)


def _draw_axis_arrows(plotting, axes, view, roles):
    """Arrows of the two world axes in the page from a corner of the view, and a
    mark for the one toward or away from the viewer, each with its direction."""
    directions = roles["directions"]
    down = -1 if view.vertical_flipped else 1
    origin = (0, 1 if view.vertical_flipped else 0)
    corner = plotting["offset_copy"](axes.transAxes, fig=axes.figure, x=30, y=28 * down, units="points")
    arrow = dict(arrowstyle="<-", color="#333333", lw=1.1, shrinkA=0, shrinkB=0)
    for axis, offset, alignment in ((view.horizontal, (36, 0), ("left", "center")),
                                    (view.vertical, (0, 36 * down), ("center", "bottom" if down > 0 else "top"))):
        axes.annotate("%s %s" % (AXIS_NAMES[axis], directions[axis]), xy=origin, xycoords=corner, xytext=offset,
                      textcoords="offset points", arrowprops=arrow, fontsize=8, ha=alignment[0], va=alignment[1],
                      color="#333333", zorder=6)
    toward = view.toward_sign > 0
    axes.plot(*origin, transform=corner, marker="o", markersize=9, markerfacecolor="white",
              markeredgecolor="#333333", zorder=6, clip_on=False)
    axes.plot(*origin, transform=corner, marker="." if toward else "x", markersize=5, color="#333333",
              zorder=7, clip_on=False)
    axes.annotate("%s %s (%s you)" % (AXIS_NAMES[view.toward_axis], directions[view.toward_axis],
                                      "toward" if toward else "away from"),
                  xy=origin, xycoords=corner, xytext=(9, -7 * down), textcoords="offset points", fontsize=8,
                  ha="left", va="top" if down > 0 else "bottom", color="#333333", zorder=6)


def _draw_legend(np, plotting, figure, scene, views, roles):
    counts = {t: scene.types.count(t) for t in BODY_TYPES}
    handles = [plotting["patches"].Patch(facecolor=tint(BODY_COLOURS[t], FILL_STRENGTH),
                                         edgecolor=BODY_COLOURS[t], linewidth=1.3, label="%s (%d)" % (t, counts[t]))
               for t in BODY_TYPES]
    handles.append(plotting["lines"].Line2D([], [], color=CONSTRAINT_COLOUR, linestyle="--", linewidth=1.4,
                                            marker="o", markersize=5, markeredgecolor="white",
                                            label="constraint (%d)" % len(scene.constraints)))
    if len(scene.kind_indices["mesh"]):
        handles.append(plotting["patches"].Patch(
            facecolor=tint(BODY_COLOURS["static"], MESH_FILL_STRENGTH),
            edgecolor=tint(BODY_COLOURS["static"], MESH_EDGE_STRENGTH), linewidth=0.8,
            label="mesh triangles (%d)" % scene.triangle_count))
    left = (WIDTH - RIGHT_COLUMN + 30) / WIDTH
    figure.legend(handles=handles, loc="upper left", bbox_to_anchor=(left, 1 - TOP / HEIGHT), fontsize=10,
                  frameon=False, title="Bodies", title_fontsize=11, alignment="left")
    directions = roles["directions"]
    figure.text(left, 1 - (TOP + 230) / HEIGHT, "Coordinate system\n" + "\n".join(
        "  %s  %s" % (AXIS_NAMES[i], directions[i]) for i in range(3)), fontsize=10, va="top", linespacing=1.6)
    figure.text(left, 1 - (TOP + 360) / HEIGHT, "Bounds\n" + _bounds_text(np, views), fontsize=10, va="top",
                linespacing=1.6)


def _bounds_text(np, views):
    """Lowest and highest coordinate along each world axis of everything drawn:
    the two views share one axis and each adds one of its own."""
    low, high = {}, {}
    for view in views:
        bounds = view.bounds
        if bounds is not None:
            for page_axis, world_axis in enumerate((view.horizontal, view.vertical)):
                low[world_axis] = min(low.get(world_axis, math.inf), bounds[0][page_axis])
                high[world_axis] = max(high.get(world_axis, -math.inf), bounds[1][page_axis])
    if not low:
        return "  none"
    return "\n".join("  %s  %.4g .. %.4g" % (AXIS_NAMES[axis], low[axis] + 0.0, high[axis] + 0.0)
                     for axis in sorted(low))


def _rgb(colour):
    value = int(colour[1:], 16)
    return (value >> 16, (value >> 8) & 255, value & 255)


def tint(colour, strength):
    """The colour mixed with white, as "#rrggbb": the exact pixel value of a fill."""
    return "#%02x%02x%02x" % tuple(round(255 - strength * (255 - c)) for c in _rgb(colour))


def _darker(colour):
    return "#%02x%02x%02x" % tuple(round(0.6 * c) for c in _rgb(colour))

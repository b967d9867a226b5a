"""Scene pictures: the PNG, the bodies where they stand in both views, legend, constraints, axes."""
import os
import subprocess
import sys

import numpy
import pytest
from PIL import Image

import morvex_bullet
from morvex_bullet import preview
from documents import body, constraint, transform
from scene_files import EXAMPLES, BUILD_DIR, PACKAGE_PARENT

PLOT_RIGHT = preview.WIDTH - preview.RIGHT_COLUMN  # columns left of this hold the views, the rest the legend


def rendered(document, tmp_path):
    path = str(tmp_path / "scene.png")
    preview.render_preview(document, path)
    with open(path, "rb") as written:
        assert written.read(8) == b"\x89PNG\r\n\x1a\n"
    with Image.open(path) as image:
        assert image.size == (preview.WIDTH, preview.HEIGHT)
        return numpy.asarray(image.convert("RGB")).astype(int)


def pixels_of(picture, colour, tolerance=0):
    rgb = numpy.array([int(colour[i:i + 2], 16) for i in (1, 3, 5)])
    return (numpy.abs(picture - rgb).max(axis=2) <= tolerance)


def inside(mask):
    """The pixels of the mask whose four neighbours are in it too: no stray antialiased edge pixels."""
    kept = mask.copy()
    kept[1:-1, 1:-1] &= mask[:-2, 1:-1] & mask[2:, 1:-1] & mask[1:-1, :-2] & mask[1:-1, 2:]
    kept[[0, -1], :] = False
    kept[:, [0, -1]] = False
    return kept


def fill_of(picture, body_type):
    return inside(pixels_of(picture, preview.tint(preview.BODY_COLOURS[body_type], preview.FILL_STRENGTH)))


def mesh_of(picture):
    return inside(pixels_of(picture, preview.tint(preview.BODY_COLOURS["static"], preview.MESH_FILL_STRENGTH)))


def views_of(mask):
    """(top row, bottom row, left column, right column) of the mask's pixels in the view from above
    and in the view from the front below it, told apart by the widest band of empty rows."""
    rows = numpy.nonzero(mask.any(axis=1))[0]
    assert len(rows) > 1
    split = numpy.argmax(numpy.diff(rows)) + 1
    result = []
    for band in (rows[:split], rows[split:]):
        columns = numpy.nonzero(mask[band[0]:band[-1] + 1].any(axis=0))[0]
        result.append((band[0], band[-1], columns[0], columns[-1]))
    return result


def height(blob):
    return blob[1] - blob[0]


def width(blob):
    return blob[3] - blob[2]


@pytest.mark.parametrize("path", EXAMPLES, ids=os.path.basename)
def test_examples_show_each_body_type_they_have_and_the_whole_legend(path, tmp_path):
    document = morvex_bullet.load(path)
    picture = rendered(document, tmp_path)
    present = {b["type"] for b in document["bodies"].values()}
    for body_type in preview.BODY_TYPES:
        shown = fill_of(picture, body_type) | (mesh_of(picture) if body_type == "static" else False)
        assert (shown[:, :PLOT_RIGHT].sum() > 100) == (body_type in present), body_type
        assert fill_of(picture, body_type)[:, PLOT_RIGHT:].sum() > 50, "legend entry for " + body_type
    constraint_pixels = pixels_of(picture, preview.CONSTRAINT_COLOUR, 40)[:, :PLOT_RIGHT].sum()
    assert (constraint_pixels > 20) == bool(document["constraints"])


def every_kind_scene():
    """Z up and Y backward: static shapes on the left, dynamic in the middle, kinematic on the right,
    the tall kinematic pole 4 units forward (-Y) and the static box 4 units backward."""
    return {
        "coordinate_system": ["right", "backward", "up"],
        "bodies": {
            "box": body({"type": "box", "extents": [2.0, 2.0, 2.0]}, "static", 0.0,
                        placement=transform((-12.0, 4.0, 1.0))),
            "ground": body({"type": "mesh", "indices": [0, 1, 2, 0, 2, 3],
                            "vertices": [[-15.0, -1.0, 0.0], [-9.0, -1.0, 0.0], [-9.0, 1.0, 0.0],
                                         [-15.0, 1.0, 0.0]]}, "static", 0.0),
            "ball": body({"type": "sphere", "radius": 1.0}, placement=transform((-3.0, 0.0, 1.0))),
            "pill": body({"type": "capsule", "axis": "x", "radius": 0.5, "length": 2.0},
                         placement=transform((0.0, 0.0, 0.5))),
            "drum": body({"type": "cylinder", "radius": 0.8, "length": 1.0}, placement=transform((3.0, 0.0, 0.8))),
            "rock": body({"type": "hull", "points": [[0.0, 0.0, 0.0], [1.5, 0.0, 0.0], [0.0, 1.5, 0.0],
                                                     [0.0, 0.0, 1.5]]}, placement=transform((-1.0, 2.0, 0.0))),
            "pole": body({"type": "cylinder", "axis": "z", "radius": 0.5, "length": 8.0}, "kinematic", 0.0,
                         placement=transform((12.0, -4.0, 4.0))),
        },
        "constraints": {"hinge": constraint("ball", "pill", transform((-1.5, 0.0, 1.0)))},
    }


def test_every_shape_kind_and_body_type(tmp_path):
    document = every_kind_scene()
    morvex_bullet.to_bullet(document)  # a scene the module accepts
    picture = rendered(document, tmp_path)[:, :PLOT_RIGHT]
    static, dynamic, kinematic = (views_of(fill_of(picture, t)) for t in preview.BODY_TYPES)
    # Each type stands in both views, at the same columns in both.
    for top, front in (static, dynamic, kinematic):
        assert abs(top[2] - front[2]) <= 2 and abs(top[3] - front[3]) <= 2
    # Left to right along X, the right axis.
    assert static[0][3] < dynamic[0][2] and dynamic[0][3] < kinematic[0][2]
    # The pole stands along Z, the up axis: a disk from above, tall from the front.
    (top, front) = kinematic
    assert abs(height(top) - width(top)) <= 3
    assert height(front) > 6 * width(front)
    # From above, forward is up the page: the pole (4 forward) above the box (4 backward).
    assert top[1] < static[0][0]
    # From the front, the box and the pole both stand on the ground at Z 0.
    assert abs(front[1] - static[1][1]) <= 2
    # The flat ground mesh fills an area only from above: 6 by 2 units, reaching past the box on both sides.
    rows, columns = numpy.nonzero(mesh_of(picture))
    ground = (rows.min(), rows.max(), columns.min(), columns.max())
    assert ground[1] < dynamic[1][0] and 2.8 < width(ground) / height(ground) < 3.2
    assert ground[2] < static[0][2] and static[0][3] < ground[3]
    assert pixels_of(picture, preview.CONSTRAINT_COLOUR, 40).sum() > 20


def test_coordinate_system_decides_the_views(tmp_path):
    """The same tall box drawn with Y up and with Z up: from the front it is tall only when the long
    edge lies along the up axis."""
    tall = {"bodies": {"tower": body({"type": "box", "extents": [1.0, 6.0, 1.0]})}, "constraints": {}}
    y_up = views_of(fill_of(rendered(tall, tmp_path)[:, :PLOT_RIGHT], "dynamic"))
    tall["coordinate_system"] = ["right", "backward", "up"]
    z_up = views_of(fill_of(rendered(tall, tmp_path)[:, :PLOT_RIGHT], "dynamic"))
    assert height(y_up[1]) > 4 * width(y_up[1]) and abs(height(y_up[0]) - width(y_up[0])) <= 3
    assert height(z_up[0]) > 4 * width(z_up[0]) and abs(height(z_up[1]) - width(z_up[1])) <= 3


@pytest.mark.parametrize("document", [
    {"bodies": {}, "constraints": {}},
    {"coordinate_system": ["up", "up", "up"],
     "bodies": {"b": body({"type": "box", "extents": [1.0, 1.0, 1.0]})}, "constraints": {}},
    {"bodies": {"point": body({"type": "hull", "points": [[1.0, 2.0, 3.0]]}),
                "segment": body({"type": "hull", "points": [[0.0, 0.0, 0.0], [1.0, 1.0, 1.0]]}),
                "nothing": body({"type": "hull", "points": []}),
                "flat": body({"type": "mesh", "indices": [], "vertices": []}, "static", 0.0)},
     "constraints": {}},
    {"bodies": {"cost $\\nosuchsymbol$": body({"type": "sphere", "radius": 1.0})}, "constraints": {}},
], ids=["empty", "one direction named thrice", "degenerate hulls and an empty mesh", "a name that is no formula"])
def test_edge_scenes_still_make_a_picture(document, tmp_path):
    picture = rendered(document, tmp_path)
    assert fill_of(picture, "dynamic")[:, PLOT_RIGHT:].any()  # the legend is there


def test_without_matplotlib_a_clear_error_and_no_file(tmp_path, monkeypatch):
    monkeypatch.setitem(sys.modules, "matplotlib", None)
    path = tmp_path / "scene.png"
    with pytest.raises(RuntimeError, match=r"^preview needs matplotlib and numpy \(Debian packages "
                                           r"python3-matplotlib and python3-numpy\): "):
        preview.render_preview({"bodies": {}, "constraints": {}}, str(path))
    assert not path.exists()


def test_package_imports_without_loading_matplotlib():
    code = "import sys, morvex_bullet, morvex_bullet.preview; print('matplotlib' in sys.modules)"
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([BUILD_DIR, PACKAGE_PARENT]))
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, env=environment, timeout=60)
    assert (result.returncode, result.stdout) == (0, b"False\n")


def test_flat_mesh_of_small_triangles_shows_from_the_side(tmp_path):
    """A flat grid of triangles a few pixels wide, too small for their edges to be drawn: from the front
    it is seen edge on and must still show as a line at the ball's centre height, across the columns
    that it fills from above."""
    cells = 40
    vertices = [[0.25 * i, 0.0, 0.25 * j] for j in range(cells + 1) for i in range(cells + 1)]
    indices = []
    for j in range(cells):
        for i in range(cells):
            corner = j * (cells + 1) + i
            indices += [corner, corner + 1, corner + cells + 2, corner, corner + cells + 2, corner + cells + 1]
    document = {"bodies": {"grid": body({"type": "mesh", "indices": indices, "vertices": vertices}, "static", 0.0),
                           "ball": body({"type": "sphere", "radius": 20.0}, placement=transform((-30.0, 0.0, 0.0)))},
                "constraints": {}}
    picture = rendered(document, tmp_path)[:, :PLOT_RIGHT]
    ball_top, ball_front = views_of(fill_of(picture, "dynamic"))
    grid_columns = numpy.nonzero(mesh_of(picture).any(axis=0))[0]
    left, right = grid_columns.min(), grid_columns.max()
    edge = pixels_of(picture, preview.tint(preview.BODY_COLOURS["static"], preview.MESH_EDGE_STRENGTH), 20)
    front = edge[ball_front[0]:ball_front[1] + 1, left - 5:right + 6]
    ball_middle = (ball_front[1] - ball_front[0]) // 2
    line = front[ball_middle - 1:ball_middle + 2].any(axis=0)[5:right - left + 6]
    quarter = len(line) // 4  # the grid's name stands over the middle
    assert line[:quarter].mean() > 0.9 and line[-quarter:].mean() > 0.9


def test_drawing_leaves_the_matplotlib_backend_of_the_process_alone(tmp_path):
    import matplotlib
    previous = matplotlib.get_backend()
    matplotlib.use("svg")
    try:
        rendered({"bodies": {}, "constraints": {}}, tmp_path)
        assert matplotlib.get_backend() == "svg"
    finally:
        matplotlib.use(previous)


def physics_02_kinds_scene():
    """Y up: a static ground plane at y 0, a static compound of two boxes 4 units apart on the
    left, a dynamic cone (apex up) in the middle and a kinematic multi-sphere of two balls side
    by side on the right."""
    two_boxes = [{"transform": transform((x, 0.0, 0.0)), "shape": {"type": "box", "extents": [1.0, 1.0, 1.0]}}
                 for x in (-2.0, 2.0)]
    return {
        "$schema": "http://morvex.example/schemas/physics-02.json",
        "bodies": {
            "ground": body({"type": "plane", "normal": [0.0, 1.0, 0.0], "constant": 0.0}, "static", 0.0),
            "pair": body({"type": "compound", "children": two_boxes}, "static", 0.0,
                         placement=transform((-8.0, 0.5, 0.0))),
            "cone": body({"type": "cone", "radius": 1.5, "length": 3.0}, placement=transform((0.0, 1.5, 0.0))),
            "beads": body({"type": "multi_sphere", "spheres": [{"center": [-0.5, 0.0, 0.0], "radius": 0.5},
                                                               {"center": [0.5, 0.0, 0.0], "radius": 0.5}]},
                          "kinematic", 0.0, placement=transform((6.0, 0.5, 0.0))),
        },
        "constraints": {},
    }


def test_physics_02_kinds_are_drawn(tmp_path):
    document = physics_02_kinds_scene()
    morvex_bullet.to_bullet(document)  # a scene the module accepts
    picture = rendered(document, tmp_path)[:, :PLOT_RIGHT]
    static, dynamic, kinematic = (views_of(fill_of(picture, t)) for t in preview.BODY_TYPES)
    # From the front the compound's two boxes stand apart: static columns with a gap between.
    front_static = fill_of(picture, "static")[static[1][0]:static[1][1] + 1].any(axis=0)
    columns = numpy.nonzero(front_static)[0]
    assert numpy.diff(columns).max() > 20
    # The cone: a disk from above, a triangle from the front, narrow at its apex and wide at its base.
    cone_top, cone_front = dynamic
    assert abs(height(cone_top) - width(cone_top)) <= 3
    cone = fill_of(picture, "dynamic")
    apex_row, base_row = cone[cone_front[0] + 5], cone[cone_front[1] - 5]
    assert 4 * apex_row.sum() < base_row.sum()
    # The two balls side by side: twice as wide as high in both views.
    for view in kinematic:
        assert 1.8 < width(view) / height(view) < 2.2
    # A ball scaled three times along x, an ellipsoid in Bullet, is three times as wide as high.
    document["bodies"]["beads"]["shape"] = {"type": "multi_sphere", "scaling": [3.0, 1.0, 1.0],
                                            "spheres": [{"center": [0.0, 0.0, 0.0], "radius": 0.5}]}
    for view in views_of(fill_of(rendered(document, tmp_path)[:, :PLOT_RIGHT], "kinematic")):
        assert 2.8 < width(view) / height(view) < 3.4  # a pixel of outline off each side
    # The ground plane, seen edge on from the front, is a line across the whole view at the
    # bottom of the bodies standing on it (which hide some of it); facing the viewer from above,
    # it is not drawn. The line is two rows of pixels thick.
    edge = pixels_of(picture, preview.BODY_COLOURS["static"], 30)
    two_rows = edge[:-1] | edge[1:]
    full_rows = numpy.nonzero(two_rows.sum(axis=1) > 0.75 * (PLOT_RIGHT - preview.LEFT))[0]
    assert len(full_rows) and all(abs(row - dynamic[1][1]) <= 3 for row in full_rows)

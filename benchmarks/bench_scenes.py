"""The benchmark's scenes: each builds its document for the module and has
Bullet alone write the same scene (bullet_floors.cpp builds it from the same
parameters, with the same coordinates, names and order).

Chained boxes are a grid of touching boxes, each joined to the next by a
6-dof constraint. In the "rows" layout name order is spatial order; in
"shuffled" the names go through the cells in a scattered order; "co-located"
puts every box and joint at the origin, as a document whose transforms were
never set; "hub" is the rows grid with its first box static, an anchor every
joint attaches to in place of the box before. Meshes are one static body on a
grid of triangles.
"""
import math

ROW = 300  # boxes per row of the grid
SPACING = 0.875  # closer than the box size: neighbours overlap; exact in float32
# A prime, coprime to every count used, so i -> i * STRIDE % count visits every cell once.
STRIDE = 7919
LAYOUTS = ("rows", "shuffled", "co-located", "hub")


def identity_basis():
    return [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]


def chained_boxes_document(count, layout, height=0.0):
    """`height` lifts the whole grid, to make different scenes of one layout."""
    bodies = {}
    constraints = {}
    for i in range(count):
        if layout == "co-located":
            x = y = z = 0.0
            joint_x = 0.0
        else:
            cell = i * STRIDE % count if layout == "shuffled" else i
            x, y, z = SPACING * (cell % ROW), SPACING * (cell // ROW), height
            joint_x = x + SPACING * 0.5
        anchor = layout == "hub" and i == 0
        bodies["box%07d" % i] = {
            "type": "static" if anchor else "dynamic", "mass": 0.0 if anchor else 1.0,
            "friction": 0.5, "restitution": 0.0,
            "transform": {"translation": [x, y, z], "basis": identity_basis()},
            "shape": {"type": "box", "extents": [1.0, 1.0, 1.0]},
        }
        if i + 1 < count:
            constraints["link%07d" % i] = {
                "body_a_name": "box%07d" % (0 if layout == "hub" else i), "body_b_name": "box%07d" % (i + 1),
                "transform": {"translation": [joint_x, y, z], "basis": identity_basis()},
                "linear_limits": {"upper": [0.0, 0.0, 0.0], "lower": [0.0, 0.0, 0.0]},
                "angular_limits": {"upper": [0.0, 0.0, 0.0], "lower": [0.0, 0.0, 0.0]},
            }
    return {"bodies": bodies, "constraints": constraints}


def grid_mesh_document(triangles):
    """Two triangles per cell of a square grid, heights in quarter steps."""
    cells = (triangles + 1) // 2
    width = math.ceil(math.sqrt(cells))
    height = (cells + width - 1) // width
    vertices = [[0.5 * i, 0.5 * j, 0.25 * ((i * 7 + j * 3) % 5)]
                for j in range(height + 1) for i in range(width + 1)]
    indices = []
    for cell in range(cells):
        corner = cell // width * (width + 1) + cell % width
        above = corner + width + 1
        indices += (corner, corner + 1, above + 1)
        if 2 * cell + 1 < triangles:
            indices += (corner, above + 1, above)
    ground = {
        "type": "static", "mass": 0.0, "friction": 0.5, "restitution": 0.0,
        "transform": {"translation": [0.0, 0.0, 0.0], "basis": identity_basis()},
        "shape": {"type": "mesh", "indices": indices, "vertices": vertices},
    }
    return {"bodies": {"ground": ground}, "constraints": {}}


class ChainedBoxes:
    def __init__(self, count, layout):
        assert layout in LAYOUTS
        self.count = count
        self.layout = layout
        self.bodies = count
        self.triangles = None
        self.name = "%s %s" % (layout, count_label(count))

    def document(self):
        return chained_boxes_document(self.count, self.layout)

    def write_with_bullet(self, floors, defer_pairs=False):
        return floors.write_chain(self.count, self.layout == "shuffled", self.layout == "co-located",
                                  self.layout == "hub", defer_pairs)


class GridMesh:
    def __init__(self, triangles):
        self.triangles = triangles
        self.layout = None
        self.bodies = 1
        self.name = "mesh %s tri" % count_label(triangles)

    def document(self):
        return grid_mesh_document(self.triangles)

    def write_with_bullet(self, floors, defer_pairs=False):
        return floors.write_mesh(self.triangles)


def count_label(count):
    for unit, name in ((1000000, "M"), (1000, "k")):
        if count % unit == 0:
            return "%d%s" % (count // unit, name)
    return str(count)

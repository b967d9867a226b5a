"""Prints how long a preview picture takes for two large scenes: a grid of 100,000
chained boxes (the benchmark's chained boxes) and one static mesh of about a million
triangles. Run with the build directory and its src/ on PYTHONPATH; a folder
given as argument keeps the pictures."""
import math
import os
import sys
import tempfile
import time

from morvex_bullet.preview import render_preview

IDENTITY = [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]
ROW = 300


def placed(x, y, z):
    return {"translation": [x, y, z], "basis": IDENTITY}


def chained_boxes(count):
    bodies = {}
    constraints = {}
    limits = {"upper": [0.0, 0.0, 0.0], "lower": [0.0, 0.0, 0.0]}
    for i in range(count):
        bodies["box%07d" % i] = {"type": "dynamic", "mass": 1.0, "friction": 0.5, "restitution": 0.0,
                                 "transform": placed(0.9 * (i % ROW), 0.9 * (i // ROW), 0.0),
                                 "shape": {"type": "box", "extents": [1.0, 1.0, 1.0]}}
    for i in range(count - 1):
        constraints["link%07d" % i] = {"body_a_name": "box%07d" % i, "body_b_name": "box%07d" % (i + 1),
                                       "transform": placed(0.9 * (i % ROW) + 0.45, 0.9 * (i // ROW), 0.0),
                                       "linear_limits": limits, "angular_limits": limits}
    return {"bodies": bodies, "constraints": constraints}


def terrain(side):
    """A height field of side x side vertices: 2 (side - 1)^2 triangles."""
    vertices = [[x * 0.2, math.sin(x * 0.05) * math.cos(z * 0.04) * 3.0, z * 0.2]
                for z in range(side) for x in range(side)]
    indices = []
    for z in range(side - 1):
        for x in range(side - 1):
            corner = z * side + x
            indices += [corner, corner + side, corner + 1, corner + 1, corner + side, corner + side + 1]
    ground = {"type": "static", "mass": 0.0, "friction": 0.8, "restitution": 0.0, "transform": placed(0.0, 0.0, 0.0),
              "shape": {"type": "mesh", "indices": indices, "vertices": vertices}}
    return {"bodies": {"terrain": ground}, "constraints": {}}


def measure(label, stem, document, directory):
    path = os.path.join(directory, stem + ".png")
    start = time.perf_counter()
    render_preview(document, path)
    print("%-28s %6.2f s  %8d bytes of PNG" % (label, time.perf_counter() - start, os.path.getsize(path)))


def main(directory):
    measure("chained boxes 100000", "chained_boxes", chained_boxes(100000), directory)
    mesh = terrain(708)
    triangles = len(mesh["bodies"]["terrain"]["shape"]["indices"]) // 3
    measure("mesh %d triangles" % triangles, "mesh", mesh, directory)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        main(sys.argv[1])
    else:
        with tempfile.TemporaryDirectory() as scratch:
            main(scratch)

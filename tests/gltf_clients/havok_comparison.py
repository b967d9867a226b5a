"""Babylon.js with the Havok engine as a client of the glTF export, through each revision of the
rigid-body loader plugin: every body's motion type, mass, inertia, centre of mass and shapes and
every joint's limits as Havok gets them from the file, against what the document says; and every
moving body's pose after 2 s in Havok against Bullet's own 2 s of the same document's .bullet
(btBulletWorldImporter in tests/cpp/stepped_world). Prints the comparison's table.

    havok_comparison.py BUILD_DIR CLIENTS_DIR [--module-dir DIR]

--module-dir takes the module and package from another build (an older one, for a table of
before and after); stepped_world always comes from BUILD_DIR."""
import argparse
import glob
import json
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import engine_scenes  # noqa: E402

GLTF_DIRECTIONS = {"right": (1.0, 0.0, 0.0), "up": (0.0, 1.0, 0.0), "backward": (0.0, 0.0, 1.0),
                   "forward": (0.0, 0.0, -1.0)}
DEFAULT_COORDINATE_SYSTEM = ["right", "up", "backward"]
SECONDS = 2
POSITION_TOLERANCE = 0.02  # metres
ANGLE_TOLERANCE = 2.0  # degrees
# Havok's constraint axes: linear x, y, z, then angular x, y, z.
ANGULAR_AXES = 3
HAVOK_SHAPE_KINDS = {"box": "box", "sphere": "sphere", "capsule": "capsule", "cylinder": "cylinder",
                     "hull": "hull", "mesh": "mesh"}


def havok_kind(shape):
    """What the export makes of a shape: a flat box or cylinder is a triangle mesh, a capsule
    of length 0 a sphere."""
    if shape["type"] == "box" and 0.0 in shape["extents"]:
        return "mesh"
    if shape["type"] in ("capsule", "cylinder") and shape["length"] == 0.0:
        return "sphere" if shape["type"] == "capsule" else "mesh"
    return HAVOK_SHAPE_KINDS[shape["type"]]


def directions(document):
    """Column a: where scene axis a points in glTF's frame."""
    return [GLTF_DIRECTIONS[name] for name in document.get("coordinate_system", DEFAULT_COORDINATE_SYSTEM)]


def axis_map(document):
    """For each scene axis, the glTF axis it lies along and the sign, and whether the mapping mirrors."""
    columns = directions(document)
    mapping = []
    for column in columns:
        axis = max(range(3), key=lambda i: abs(column[i]))
        mapping.append((axis, column[axis]))
    determinant = sum(columns[0][i] * cross(columns[1], columns[2])[i] for i in range(3))
    return mapping, determinant < 0


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def to_gltf(document, vector):
    columns = directions(document)
    return [sum(vector[a] * columns[a][i] for a in range(3)) for i in range(3)]


def matrix_of(quaternion):
    x, y, z, w = quaternion
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
            [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
            [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]


def rotation_to_gltf(document, r):
    """A scene rotation matrix as glTF's frame sees it: M R M^T, M's columns the scene axes' directions."""
    m = [[directions(document)[a][i] for a in range(3)] for i in range(3)]
    mr = [[sum(m[i][k] * r[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return [[sum(mr[i][k] * m[j][k] for k in range(3)) for j in range(3)] for i in range(3)]


def angle_between(a, b):
    """Degrees of the rotation that takes matrix a to matrix b."""
    trace = sum(a[k][i] * b[k][i] for i in range(3) for k in range(3))
    return math.degrees(math.acos(max(-1.0, min(1.0, (trace - 1) / 2))))


def distance(a, b):
    return math.sqrt(sum((p - q) ** 2 for p, q in zip(a, b)))


def bullet_poses(stepped_world, path):
    """Name -> (position, rotation, mass, local inertia) of each rigid body after 2 s, scene frame."""
    result = subprocess.run([stepped_world, path, str(SECONDS), "poses"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, universal_newlines=True, check=True)
    poses = {}
    for line in result.stdout.splitlines()[1:]:
        # Names hold spaces: the numbers are the last fields.
        fields = line.rsplit(" ", 11)
        values = [float(value) for value in fields[1:]]
        poses[fields[0]] = (values[0:3], values[3:7], values[7], values[8:11])
    return poses


def shape_half_size(document, shape):
    """Half the extent of the shape along each axis of its glTF collider node, or None for point sets."""
    mapping, _ = axis_map(document)
    kind = shape["type"]
    if kind == "box":
        half = [0.0, 0.0, 0.0]
        for i, (axis, _) in enumerate(mapping):
            half[axis] = shape["extents"][i] / 2
        return half
    if kind == "sphere":
        return [shape["radius"]] * 3
    if kind in ("capsule", "cylinder"):
        along = shape["length"] / 2 + (shape["radius"] if kind == "capsule" else 0.0)
        return [shape["radius"], along, shape["radius"]]
    return None


def expected_limits(document, constraint):
    """The limits a client following the extension's text must hold: a linear limit of axis i on
    glTF axis k, its bounds signed as the axis; an angular one with Bullet's sign, which measures
    each angle of the first body relative to the second, where the text measures the connected
    (second) body relative to the joint's (first). Radians, sorted by axis and bounds."""
    mapping, mirrored = axis_map(document)
    found = []
    for angular in (False, True):
        bounds = constraint["angular_limits" if angular else "linear_limits"]
        for i, (axis, sign) in enumerate(mapping):
            lower, upper = bounds["lower"][i], bounds["upper"][i]
            if not lower <= upper:
                continue
            if angular:
                sign = -sign * (-1.0 if mirrored else 1.0)
                lower, upper = math.radians(lower), math.radians(upper)
            a, b = sign * lower, sign * upper
            found.append((axis + (ANGULAR_AXES if angular else 0), min(a, b), max(a, b)))
    return sorted(found)


LINEAR_DISTANCE = 6


def expected_hinge_limits(document, constraint):
    """A hinge's: the pivot held (a distance of 0), the turns about x and y locked, and the one
    about z limited with Bullet's sign, which a hinge measuring from frame A reverses."""
    mapping, mirrored = axis_map(document)
    found = [(LINEAR_DISTANCE, 0.0, 0.0)]
    for i in (0, 1):
        found.append((mapping[i][0] + ANGULAR_AXES, 0.0, 0.0))
    axis, sign = mapping[2]
    sign = -sign * (-1.0 if mirrored else 1.0) * (-1.0 if constraint.get("use_reference_frame_a") else 1.0)
    a, b = sign * math.radians(constraint["lower_limit"]), sign * math.radians(constraint["upper_limit"])
    found.append((axis + ANGULAR_AXES, min(a, b), max(a, b)))
    return sorted(found)


def havok_limits(joint):
    return sorted((limit["axis"], limit["min"], limit["max"]) for limit in joint["limits"])


def same_limits(a, b):
    return len(a) == len(b) and all(p[0] == q[0] and math.isclose(p[1], q[1], abs_tol=1e-6) and
                                    math.isclose(p[2], q[2], abs_tol=1e-6) for p, q in zip(a, b))


class Comparison:
    def __init__(self, morvex_bullet, stepped_world, clients_dir, fault):
        self.morvex_bullet = morvex_bullet
        self.stepped_world = stepped_world
        self.clients_dir = clients_dir
        self.fault = fault
        self.out_dir = os.path.join(clients_dir, "havok")
        self.revisions = sorted(os.path.basename(path)[len("havok-"):-len(".mjs")]
                                for path in glob.glob(os.path.join(clients_dir, "havok-*.mjs")))
        self.rows = []
        self.checked = {"bodies": 0, "joints": 0, "compared": 0}

    def scenes(self):
        scenes = {}
        for path in sorted(glob.glob(os.path.join(ROOT, "examples", "*.json"))):
            scenes["example " + os.path.splitext(os.path.basename(path))[0]] = self.morvex_bullet.load(path)
        scenes.update(engine_scenes.all_scenes())
        return scenes

    def run(self):
        if not self.revisions:
            self.fault(self.clients_dir, "Havok: no bundled havok-REVISION.mjs driver")
            return
        os.makedirs(self.out_dir, exist_ok=True)
        scenes = self.scenes()
        paths = {}
        for name, document in scenes.items():
            path = os.path.join(self.out_dir, name.replace(", ", "-").replace(" ", "-"))
            self.morvex_bullet.save(document, path + ".glb")
            self.morvex_bullet.save(document, path + ".bullet")
            paths[name] = path
        bullet = {name: bullet_poses(self.stepped_world, path + ".bullet") for name, path in paths.items()}
        havok = {revision: self.havok_scenes(revision, [paths[name] + ".glb" for name in scenes])
                 for revision in self.revisions}
        for name, document in scenes.items():
            glb = paths[name] + ".glb"
            for revision in self.revisions:
                found = havok[revision].get(glb)
                if found is not None:
                    self.check_scene(name, revision, document, bullet[name], found)
            self.table_rows(name, document, bullet[name], {revision: havok[revision].get(glb)
                                                           for revision in self.revisions})

    def havok_scenes(self, revision, paths):
        script = os.path.join(self.clients_dir, "havok-%s.mjs" % revision)
        result = subprocess.run(["node", script] + paths, cwd=self.clients_dir, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, universal_newlines=True)
        scenes = {}
        for line in result.stdout.splitlines():
            scene = json.loads(line)
            if "error" in scene:
                self.fault(scene["file"], "Havok %s: %s" % (revision, scene["error"].splitlines()[0]))
            else:
                scenes[scene["file"]] = scene
        if result.returncode != 0 or len(scenes) != len(paths):
            self.fault(script, "exit status %d, %d of %d files loaded: %s" % (
                result.returncode, len(scenes), len(paths), result.stderr.strip()[-500:]))
        return scenes

    def check_scene(self, name, revision, document, bullet, scene):
        where = "%s (Havok, plugin %s)" % (name, revision)
        bodies = {body_name(found): found for found in scene["bodies"]}
        for name_, body in document["bodies"].items():
            found = bodies.get(name_)
            if found is None:
                self.fault(where, "body %r: no physics body" % name_)
                continue
            self.check_body(where, document, name_, body, found, bullet[name_])
        joints = {(body_name_of(joint["body"]), body_name_of(joint["connected"])): joint for joint in scene["joints"]}
        for name_, constraint in document.get("constraints", {}).items():
            joint = joints.get((constraint["body_a_name"], constraint["body_b_name"]))
            if joint is None:
                self.fault(where, "joint %r: no Havok constraint" % name_)
                continue
            expected = (expected_hinge_limits if constraint.get("type") == "hinge" else expected_limits)(
                document, constraint)
            got = havok_limits(joint)
            if not same_limits(expected, got):
                self.fault(where, "joint %r: limits %s, the range Bullet holds is %s" % (
                    name_, format_limits(got), format_limits(expected)))
            self.checked["joints"] += 1

    def check_body(self, where, document, name, body, found, bullet):
        problems = []
        if found["motion"] != body["type"]:
            problems.append("motion %s" % found["motion"])
        if body["type"] == "dynamic":
            mapping, _ = axis_map(document)
            inertia = [0.0, 0.0, 0.0]
            for i, (axis, _) in enumerate(mapping):
                inertia[axis] = bullet[3][i]
            if not math.isclose(found["mass"], body["mass"], rel_tol=1e-6):
                problems.append("mass %r" % found["mass"])
            if not all(math.isclose(p, q, rel_tol=1e-5) for p, q in zip(found["inertia"], inertia)):
                problems.append("inertia %s where Bullet's is %s" % (rounded(found["inertia"]), rounded(inertia)))
            if distance(found["centerOfMass"], [0.0, 0.0, 0.0]) > 1e-6:
                problems.append("centre of mass %s, not the body's origin" % rounded(found["centerOfMass"]))
        kinds = [shape["kind"] for shape in found["shapes"]]
        if kinds != [havok_kind(body["shape"])]:
            problems.append("shapes %s" % kinds)
        else:
            half = shape_half_size(document, body["shape"]) if kinds[0] == body["shape"]["type"] else None
            shape = found["shapes"][0]
            got = [(high - low) / 2 for low, high in zip(shape["min"], shape["max"])]
            if half is not None and not all(math.isclose(p, q, abs_tol=1e-5) for p, q in zip(got, half)):
                problems.append("%s of half size %s, expected %s" % (kinds[0], rounded(got), rounded(half)))
        for problem in problems:
            self.fault(where, "body %r: %s" % (name, problem))
        self.checked["bodies"] += 1

    def table_rows(self, name, document, bullet, havok):
        for body_name_, body in document["bodies"].items():
            if body["type"] == "static":
                continue
            compared = body_name_ not in engine_scenes.UNCOMPARED
            position, rotation = bullet[body_name_][0], bullet[body_name_][1]
            start = document["bodies"][body_name_]["transform"]
            start_matrix = [[start["basis"][j][i] for j in range(3)] for i in range(3)]
            bullet_end = rotation_to_gltf(document, matrix_of(rotation))
            bullet_start = rotation_to_gltf(document, start_matrix)
            row = [name, body_name_ if compared else body_name_ + " (not compared)", rounded(to_gltf(document, position), 2),
                   "%.1f" % angle_between(bullet_start, bullet_end)]
            for revision, scene in havok.items():
                found = None if scene is None else {body_name(b): b for b in scene["bodies"]}.get(body_name_)
                if found is None:
                    row += ["-", "-", "-", "-"]
                    continue
                end = matrix_of(found["end"]["rotation"])
                moved = distance(found["end"]["position"], to_gltf(document, position))
                turned = angle_between(end, bullet_end)
                row += [rounded(found["end"]["position"], 2), "%.1f" % angle_between(bullet_start, end),
                        "%.3f" % moved, "%.1f" % turned]
                self.checked["compared"] += 1
                if compared and (moved > POSITION_TOLERANCE or turned > ANGLE_TOLERANCE):
                    self.fault("%s (Havok, plugin %s)" % (name, revision),
                               "body %r after %d s: %.3f m and %.1f degrees from Bullet's pose" % (
                                   body_name_, SECONDS, moved, turned))
            self.rows.append(row)

    def print_table(self):
        header = ["scene", "body", "Bullet position", "Bullet turn"]
        for revision in self.revisions:
            header += ["Havok %s position" % revision, "turn", "m off", "deg off"]
        print("| " + " | ".join(header) + " |")
        print("|" + "---|" * len(header))
        for row in self.rows:
            print("| " + " | ".join(str(cell) for cell in row) + " |")
        print("Havok: %d bodies and %d joints checked against the document, each plugin revision; "
              "%d poses after %d s compared with Bullet's, each within %g m and %g degrees but those of the bodies "
              "not compared:" % (self.checked["bodies"], self.checked["joints"], self.checked["compared"], SECONDS,
                                 POSITION_TOLERANCE, ANGLE_TOLERANCE))
        for name, reason in engine_scenes.UNCOMPARED.items():
            print("  %s: %s" % (name, reason))


def body_name(found):
    return body_name_of(found["name"])


def body_name_of(node_name):
    """A static body whose shape sits on a child node is that child's body in the plugin."""
    return node_name[:-len(" shape")] if node_name.endswith(" shape") else node_name


def rounded(values, digits=4):
    return "(" + ", ".join("%.*f" % (digits, value) for value in values) + ")"


def format_limits(limits):
    return ", ".join("axis %d [%.4f, %.4f]" % limit for limit in limits) or "none"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("clients_dir")
    parser.add_argument("--module-dir")
    arguments = parser.parse_args()
    module_dir = arguments.module_dir or arguments.build_dir
    sys.path[:0] = [module_dir, os.path.join(module_dir, "src")]
    import morvex_bullet

    faults = []
    comparison = Comparison(morvex_bullet, os.path.join(arguments.build_dir, "tests", "cpp", "stepped_world"),
                            arguments.clients_dir, lambda path, message: faults.append("%s: %s" % (path, message)))
    comparison.run()
    comparison.print_table()
    for line in faults:
        print(line, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

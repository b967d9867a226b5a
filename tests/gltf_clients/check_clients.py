"""Exports the examples, the fixtures and the files of every Bullet version to glTF with the
package, then lets the real clients read them: the Khronos glTF Validator and three.js's
GLTFLoader (both under node) read every exported file, Blender's importer a GLB of each
example, and Babylon.js with Havok simulates the examples and the engine scenes beside
Bullet (havok_comparison.py). Prints what was checked; one line per fault on standard error,
exit status 1.

    check_clients.py BUILD_DIR CLIENTS_DIR

BUILD_DIR is the meson build tree (module, package, fixtures); CLIENTS_DIR holds the node
scripts with their node_modules, and gets the exported files."""
import argparse
import glob
import json
import math
import os
import subprocess
import sys
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "python"))

import gltf_files  # noqa: E402
import havok_comparison  # noqa: E402
import world_scenes  # noqa: E402

# Where each direction a coordinate system names lies in glTF's frame (x right, y up, z backward).
GLTF_DIRECTIONS = {"right": (1.0, 0.0, 0.0), "up": (0.0, 1.0, 0.0), "backward": (0.0, 0.0, 1.0),
                   "forward": (0.0, 0.0, -1.0)}
DEFAULT_COORDINATE_SYSTEM = ["right", "up", "backward"]
BLENDER = "blender"
# Blender's glTF importer of Debian's 3.4 still uses numpy's alias np.bool, which numpy 1.24 removed.
BLENDER_EXPRESSION = "import numpy, runpy; numpy.bool = bool; runpy.run_path(%r)"
BLENDER_MARKER = "morvex-blender-scene "


def gltf_position(document, translation):
    """A document position in glTF's frame: each coordinate along the direction its axis names."""
    directions = [GLTF_DIRECTIONS[name] for name in document.get("coordinate_system", DEFAULT_COORDINATE_SYSTEM)]
    return [sum(translation[axis] * directions[axis][i] for axis in range(3)) for i in range(3)]


def blender_position(position):
    """Blender's importer turns glTF's Y up into its own Z up: (x, y, z) -> (x, -z, y)."""
    x, y, z = position
    return [x, -z, y]


def close(a, b):
    """Equal as the clients' 32-bit matrices keep the values."""
    return all(math.isclose(p, q, rel_tol=1e-6, abs_tol=1e-5) for p, q in zip(a, b))


class Run:
    def __init__(self, morvex_bullet, out_dir):
        self.morvex_bullet = morvex_bullet
        self.out_dir = out_dir
        self.faults = []
        self.refused = []
        self.not_converted = 0  # .bullet files the converter refuses, which have no glTF either
        self.exported = {}  # path -> document
        self.groups = {}  # group -> paths

    def fault(self, path, message):
        self.faults.append("%s: %s" % (os.path.relpath(path, ROOT) if path.startswith(ROOT) else path, message))

    def export(self, group, name, source, document, suffixes):
        for suffix in suffixes:
            path = os.path.join(self.out_dir, group, name + suffix)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            try:
                self.morvex_bullet.save(source, path)
            except ValueError as error:
                self.refused.append("%s%s: %s" % (name, suffix, error))
                return
            self.exported[path] = document
            self.groups.setdefault(group, []).append(path)

    def export_bullet_files(self, group, paths, name_of, schema):
        for path in sorted(paths):
            with open(path, "rb") as file:
                data = file.read()
            try:
                # What the document leaves out of a file, or its export warns of, is not the
                # clients' concern. glTF is written from the schema's reading of Bullet data.
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore", UserWarning)
                    document = self.morvex_bullet.to_json(data, schema=schema)
                    self.export(group, name_of(path), document, document, [".glb"])
            except ValueError:
                self.not_converted += 1


def export_all(run, build_dir):
    for path in sorted(glob.glob(os.path.join(ROOT, "examples", "*.json"))):
        document = run.morvex_bullet.load(path)
        run.export("examples", os.path.splitext(os.path.basename(path))[0], document, document, [".glb", ".gltf"])
    for name, document in sorted(world_scenes.all_scenes().items()):
        run.export("physics-02", name, document, document, [".glb", ".gltf"])
    corpus = os.path.join(ROOT, "tests", "fixtures", "bullet-versions", "corpus")
    for schema, suffix in (("physics-01", ""), ("physics-02", "-02")):
        run.export_bullet_files("fixtures" + suffix, glob.glob(os.path.join(build_dir, "tests", "fixtures", "*.bullet")),
                                lambda path: os.path.splitext(os.path.basename(path))[0], schema)
        run.export_bullet_files("bullet-versions" + suffix, glob.glob(os.path.join(corpus, "*", "*", "*.bullet")),
                                lambda path: os.path.splitext(os.path.relpath(path, corpus))[0].replace(os.sep, "-"),
                                schema)


def last_lines(text, count=5):
    """The end of a program's output, on one line."""
    return " / ".join(line.strip() for line in text.strip().splitlines()[-count:])


def node_lines(run, clients_dir, script, paths):
    """The JSON lines a node script prints for the files given; a script that fails is a fault."""
    result = subprocess.run(["node", os.path.join(clients_dir, script)] + paths, cwd=clients_dir,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
    lines = [json.loads(line) for line in result.stdout.splitlines()]
    if result.returncode != 0 or len(lines) != len(paths):
        run.fault(script, "exit status %d after %d of %d files: %s" % (
            result.returncode, len(lines), len(paths), last_lines(result.stderr)))
    return lines


def check_validator(run, clients_dir, hand_written):
    paths = sorted(run.exported) + hand_written
    infos = 0
    for report in node_lines(run, clients_dir, "validate.mjs", paths):
        infos += report["infos"]
        if report["errors"] or report["warnings"]:
            run.fault(report["file"], "validator: %d errors, %d warnings: %s" % (
                report["errors"], report["warnings"], "; ".join(report["messages"])))
    groups = ", ".join("%s %d" % (group, len(files)) for group, files in sorted(run.groups.items()))
    print("glTF Validator: %d exported files (%s) and %d hand-written files checked, every one with 0 errors "
          "and 0 warnings unless listed below (%d infos in all)" % (len(run.exported), groups, len(hand_written),
                                                                    infos))


def check_bodies(run, path, document, nodes):
    """The scene's root nodes are the bodies of the document, one each, named by it, at the
    body's position in glTF's frame."""
    roots = [node for node in nodes if node["root"]]
    if sorted(node["name"] for node in roots) != sorted(document["bodies"]):
        run.fault(path, "three.js: root nodes %s, the bodies are %s" % (
            sorted(node["name"] for node in roots), sorted(document["bodies"])))
        return
    for node in roots:
        body = document["bodies"][node["name"]]
        expected = gltf_position(document, body["transform"]["translation"])
        if not close(node["position"], expected):
            run.fault(path, "three.js: body %r at %s, expected %s" % (node["name"], node["position"], expected))
        if not node["triangles"]:
            run.fault(path, "three.js: body %r draws no triangles" % node["name"])
        check_motion(run, path, node["name"], body, node["physics"] or {})


def check_motion(run, path, name, body, physics):
    motion = physics.get("motion")
    if body["type"] == "static":
        fine = motion is None
    elif body["type"] == "kinematic" or body["mass"] <= 0.0:
        # A mass of 0 means infinite in the extension: Bullet holds such a dynamic body still too.
        fine = motion is not None and motion.get("isKinematic") is True and motion.get("mass", 1.0) > 0.0
    else:
        fine = motion is not None and math.isclose(motion.get("mass", math.nan), body["mass"], rel_tol=1e-6)
    if not fine:
        run.fault(path, "three.js: %s body %r with motion %s" % (body["type"], name, motion))


def check_three(run, clients_dir, hand_written):
    """Every exported file, and the hand-written GLBs, which only need to load (a .bin beside a
    .gltf is a fetch that node's three.js has no base URL for)."""
    bodies = 0
    parsed = 0
    hand_written_glbs = [path for path in hand_written if path.endswith(".glb")]
    for scene in node_lines(run, clients_dir, "three_scene.mjs", sorted(run.exported) + hand_written_glbs):
        if "error" in scene:
            run.fault(scene["file"], "three.js GLTFLoader: " + scene["error"])
            continue
        if scene["file"] not in run.exported:
            continue
        document = run.exported[scene["file"]]
        check_bodies(run, scene["file"], document, scene["nodes"])
        bodies += len(document["bodies"])
        parsed += 1
    print("three.js GLTFLoader: %d files parsed; the scene's roots are its %d bodies, one node each, named by "
          "it, at the document's position in glTF's frame, drawn with triangles, dynamic ones with their mass, "
          "kinematic ones (and those of mass 0) kinematic with no mass of 0, static ones without motion; %d hand-written GLBs loaded"
          % (parsed, bodies, len(hand_written_glbs)))


def check_blender(run):
    paths = [path for group in ("examples", "physics-02") for path in sorted(run.groups.get(group, []))
             if path.endswith(".glb")]
    result = subprocess.run([BLENDER, "-b", "--factory-startup", "--python-expr",
                             BLENDER_EXPRESSION % os.path.join(HERE, "blender_scene.py"), "--"] + paths,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
    scenes = [json.loads(line[len(BLENDER_MARKER):]) for line in result.stdout.splitlines()
              if line.startswith(BLENDER_MARKER)]
    if result.returncode != 0 or len(scenes) != len(paths):
        run.fault(BLENDER, "exit status %d, %d of %d files imported: %s" % (
            result.returncode, len(scenes), len(paths), last_lines(result.stdout)))
    objects = sum(blender_bodies(run, scene) for scene in scenes)
    print("Blender's glTF importer: %d example and physics-02 files imported, %d bodies each an object of its name with a mesh of "
          "triangles at the document's position mapped (x, y, z) -> (x, -z, y) from glTF's Y up to Blender's Z up"
          % (len(scenes), objects))


def blender_bodies(run, scene):
    """How many bodies of the file Blender imported as expected; a fault for each other one."""
    document = run.exported[scene["file"]]
    by_name = {item["name"]: item for item in scene["objects"]}
    fine = 0
    for name, body in document["bodies"].items():
        expected = blender_position(gltf_position(document, body["transform"]["translation"]))
        found = by_name.get(name)
        if found is None:
            run.fault(scene["file"], "Blender: no object %r" % name)
        elif not close(found["position"], expected):
            run.fault(scene["file"], "Blender: object %r at %s, expected %s" % (name, found["position"], expected))
        elif not found["triangles"]:
            run.fault(scene["file"], "Blender: object %r has no mesh of triangles" % name)
        else:
            fine += 1
    return fine


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("clients_dir")
    arguments = parser.parse_args()
    sys.path[:0] = [arguments.build_dir, os.path.join(arguments.build_dir, "src")]
    import morvex_bullet

    if not hasattr(morvex_bullet, "to_gltf"):
        print("morvex_bullet of %s has no to_gltf: nothing to export" % arguments.build_dir, file=sys.stderr)
        return 1
    run = Run(morvex_bullet, os.path.join(arguments.clients_dir, "exported"))
    export_all(run, arguments.build_dir)
    hand_written = gltf_files.write_all(os.path.join(arguments.clients_dir, "hand-written"))
    check_validator(run, arguments.clients_dir, hand_written)
    check_three(run, arguments.clients_dir, hand_written)
    check_blender(run)
    havok = havok_comparison.Comparison(morvex_bullet, os.path.join(arguments.build_dir, "tests", "cpp", "stepped_world"),
                                        arguments.clients_dir, run.fault)
    havok.run()
    havok.print_table()
    print("not exported: %d .bullet files the converter refuses, %d documents the export refuses"
          % (run.not_converted, len(run.refused)))
    for line in run.refused:
        print("refused by the export: " + line)
    for line in run.faults:
        print(line, file=sys.stderr)
    return 1 if run.faults else 0


if __name__ == "__main__":
    sys.exit(main())

"""Prints how long glTF export and import of the 100,000-body scenes take beside convert_to_json
of the same scene, the GLB's bytes per body, and the export of a 1M-triangle mesh. Run with the
build directory and benchmarks/ on PYTHONPATH."""
import time

import _morvex_bullet_api as module
from morvex_bullet import _core
from bench_scenes import ChainedBoxes, GridMesh

REPEATS = 3


def best_seconds(function, *arguments):
    """The fastest of a few runs, and the last result."""
    fastest, result = None, None
    for _ in range(REPEATS):
        start = time.perf_counter()
        result = function(*arguments)
        seconds = time.perf_counter() - start
        fastest = seconds if fastest is None else min(fastest, seconds)
    return fastest, result


def scene_line(scene):
    data = module.convert_from_json(scene.document())
    to_json, document = best_seconds(module.convert_to_json, data)
    export, glb = best_seconds(_core.convert_to_gltf, document)
    export_bullet, _ = best_seconds(_core.convert_to_gltf, data)
    import_, _ = best_seconds(_core.convert_from_gltf, glb)
    bodies = len(document["bodies"])
    print("%-14s convert_to_json %7.1f ms; to glTF from the document %7.1f ms (%.2fx), from .bullet %7.1f ms "
          "(%.2fx); from glTF %7.1f ms (%.2fx); GLB %.1f bytes per body"
          % (scene.name, 1000 * to_json, 1000 * export, export / to_json, 1000 * export_bullet,
             export_bullet / to_json, 1000 * import_, import_ / to_json, len(glb) / bodies))


def mesh_line(mesh):
    document = mesh.document()
    export, glb = best_seconds(_core.convert_to_gltf, document)
    import_, _ = best_seconds(_core.convert_from_gltf, glb)
    print("%-14s to glTF %7.1f ms, from glTF %7.1f ms, GLB %.1f MiB" % (mesh.name, 1000 * export, 1000 * import_,
                                                                        len(glb) / 2 ** 20))


def main():
    for layout in ("rows", "shuffled"):
        scene_line(ChainedBoxes(100000, layout))
    mesh_line(GridMesh(1000000))


if __name__ == "__main__":
    main()

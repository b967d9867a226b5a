"""Reading Bullet data at native speed: the phases of reading by either way, beside Bullet's parse.

    read_phases.py BUILD_DIR

For chained boxes of 10k, 100k (rows and shuffled) and 1M bodies and the grid
mesh of 1M triangles, written by Bullet's default setup, prints in one run the
best of 3 (of 1 after a run over 10 s) of: Bullet's parse of the bytes (bullet_floors' floor_parse: a copy,
btBulletFile with the file's own DNA, parse(0) and a walk of its lists); the
phases of the core's reading through Bullet's loader and from the chunks
(check, records, decoding, JSON text); the package's convert_to_json_text and
convert_to_json, each way; the command line's to-json file to file, each way,
as physics-02 and as physics-01. Then the ratios against the parse, the growth
of convert_to_json_text from 100k to 1M bodies, and for the mesh marshal.loads
of its document. BENCH_QUICK=1 stops at 100k bodies.
"""
import ctypes
import gc
import marshal
import math
import os
import subprocess
import sys
import tempfile
import time

from bench_scenes import ChainedBoxes, GridMesh
from bullet_floors import BulletFloors

REPEATS = 3
# After a run longer than this the figure is clear: no more runs.
LONG_RUN_SECONDS = 10.0
PHASES = ("check", "records", "decoding", "text")
WAYS = {"loader": 0, "chunks": 1}
READING = "MORVEX_BULLET_READING"


def best_seconds(function, repeats=REPEATS):
    times = []
    for _ in range(repeats):
        gc.collect()
        gc.disable()
        try:
            start = time.perf_counter()
            result = function()
            times.append(time.perf_counter() - start)
            del result
        finally:
            gc.enable()
        if times[-1] > LONG_RUN_SECONDS:
            break
    return min(times)


class Phases:
    def __init__(self, library_path):
        self._read = ctypes.CDLL(library_path).phases_read
        self._read.argtypes = [ctypes.c_char_p, ctypes.c_longlong, ctypes.c_int, ctypes.POINTER(ctypes.c_double)]
        self._read.restype = ctypes.c_longlong

    def best(self, data, way):
        """The best of each phase over the runs, in seconds."""
        best = [math.inf] * len(PHASES)
        for _ in range(REPEATS):
            seconds = (ctypes.c_double * len(PHASES))()
            if self._read(data, len(data), WAYS[way], seconds) < 0:
                raise RuntimeError("the data was not read " + way)
            best = [min(b, s) for b, s in zip(best, seconds)]
        return best


def with_reading(way, function):
    """`function` with the module forced to read through the loader, or as it chooses."""
    def run():
        if way == "loader":
            os.environ[READING] = "loader"
        try:
            return function()
        finally:
            os.environ.pop(READING, None)
    return run


def command_seconds(build_dir, source, target, way, schema):
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([build_dir, os.path.join(build_dir, "src")]))
    if way == "loader":
        environment[READING] = "loader"
    command = [sys.executable, "-m", "morvex_bullet", "to-json", source, "-o", target, "-f", "--schema", schema]

    def run():
        subprocess.run(command, env=environment, check=True)
    return best_seconds(run)


def milliseconds(seconds):
    return "%9.1f" % (seconds * 1000)


def measure(build_dir, floors, phases, scene, work_dir):
    from morvex_bullet import _core
    import _morvex_bullet_api as module
    _, data = scene.write_with_bullet(floors)
    figures = {"parse": best_seconds(lambda: floors.parse(data))}
    for way in WAYS:
        figures["phases " + way] = phases.best(data, way)
        figures["to_json_text " + way] = best_seconds(with_reading(way, lambda: _core.convert_to_json_text(data)))
        figures["convert_to_json " + way] = best_seconds(with_reading(way, lambda: module.convert_to_json(data)))
    source = os.path.join(work_dir, "scene.bullet")
    with open(source, "wb") as written:
        written.write(data)
    for way in WAYS:
        for schema in ("physics-02", "physics-01"):
            figures["to-json %s %s" % (schema, way)] = command_seconds(
                build_dir, source, os.path.join(work_dir, "scene.json"), way, schema)
    if scene.triangles:
        dumped = marshal.dumps(module.convert_to_json(data))
        figures["marshal.loads"] = best_seconds(lambda: marshal.loads(dumped))
    return figures


def print_scene(name, size, figures):
    parse = figures["parse"]
    print("\n%s, %.1f MB: Bullet's parse %s ms" % (name, size / 1e6, milliseconds(parse).strip()))
    print("  %-28s %s" % ("phase (ms)", "".join("%10s" % phase for phase in PHASES + ("sum",))))
    for way in WAYS:
        values = figures["phases " + way]
        print("  %-28s %s" % ("core, " + way, "".join("%10.1f" % (v * 1000) for v in values + [sum(values)])))
    print("  %-28s %9s %9s %9s %9s" % ("whole (ms; x parse)", "loader", "x", "chunks", "x"))
    for label in ("to_json_text", "convert_to_json", "to-json physics-02", "to-json physics-01"):
        loader, chunks = figures[label + " loader"], figures[label + " chunks"]
        print("  %-28s %s %9.2f %s %9.2f" % (label, milliseconds(loader), loader / parse, milliseconds(chunks),
                                             chunks / parse))
    if "marshal.loads" in figures:
        loads = figures["marshal.loads"]
        print("  %-28s %s %9.2f   (to_json_text from the chunks: %.2f x marshal.loads)"
              % ("marshal.loads of the document", milliseconds(loads), loads / parse,
                 figures["to_json_text chunks"] / loads))


def main():
    build_dir = os.path.abspath(sys.argv[1])
    sys.path[:0] = [build_dir, os.path.join(build_dir, "src")]
    floors = BulletFloors(os.path.join(build_dir, "benchmarks", "libbullet_floors.so"))
    phases = Phases(os.path.join(build_dir, "benchmarks", "libread_phases.so"))
    quick = os.environ.get("BENCH_QUICK") == "1"
    scenes = [ChainedBoxes(10000, "rows"), ChainedBoxes(100000, "rows"), ChainedBoxes(100000, "shuffled")]
    if not quick:
        scenes += [ChainedBoxes(1000000, "rows"), GridMesh(1000000)]
    print("Reading Bullet data through Bullet's loader and from its chunks, best of %d, in one run" % REPEATS)
    results = {}
    with tempfile.TemporaryDirectory() as work_dir:
        for scene in scenes:
            figures = measure(build_dir, floors, phases, scene, work_dir)
            results[scene.name] = figures
            print_scene(scene.name, os.path.getsize(os.path.join(work_dir, "scene.bullet")), figures)
    large, small = ChainedBoxes(1000000, "rows").name, ChainedBoxes(100000, "rows").name
    if large in results:
        print()
        for way in WAYS:
            label = "to_json_text " + way
            print("growth of %s, 100k to 1M bodies: log10 ratio %.2f"
                  % (label, math.log10(results[large][label] / results[small][label])))


if __name__ == "__main__":
    main()

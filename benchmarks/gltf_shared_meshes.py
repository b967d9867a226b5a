"""Time and peak memory of glTF import where bodies share the hull of one mesh of 100,000 points
(glTF instancing), by the number of bodies. The mesh is read and its hull's volume computed
once; a document that would take more than 64 times the file's bytes and 64 MB is refused. Each
import runs in a child process (measuring.py); one line per case: the file's bytes, the outcome,
the seconds and the peak resident memory the call added.

    PYTHONPATH=BUILD_DIR:tests/python python3 benchmarks/gltf_shared_meshes.py
"""
import time

from morvex_bullet import _core
import gltf_files
from measuring import ChildFailure, memory_status, reset_peak_memory, run_in_child

POINTS = 100000
MIB = 1 << 20
# For a document let past the limit.
UNLIMITED = 1 << 60
ADDRESS_LIMIT = 16 << 30


def case_line(bodies, points, limit=None):
    data = gltf_files.shared_hull_file(bodies, points)
    arguments = (data, None, False) if limit is None else (data, None, False, limit)

    def imported():
        reset_peak_memory()
        before = memory_status("VmRSS")
        start = time.perf_counter()
        try:
            outcome = "%d bodies" % len(_core.convert_from_gltf(*arguments)[0]["bodies"])
        except ValueError as error:
            outcome = "ValueError (%s...)" % str(error)[:44]
        return time.perf_counter() - start, memory_status("VmHWM") - before, outcome
    try:
        seconds, peak, outcome = run_in_child(imported, address_limit=ADDRESS_LIMIT)
        figures = "%6.2f s, peak %5.0f MiB, %s" % (seconds, peak / MIB, outcome)
    except ChildFailure as failure:
        figures = "failed: %s" % failure
    label = "default limit" if limit is None else "no limit"
    print("%5d bodies, %-13s file %.2f MiB: %s" % (bodies, label, len(data) / MIB, figures), flush=True)


def main():
    points = gltf_files.sphere_points(POINTS)
    for bodies in (1, 5, 100, 2000):
        case_line(bodies, points)
    for bodies in (5, 100):
        case_line(bodies, points, UNLIMITED)


if __name__ == "__main__":
    main()

"""Prints how long the command line takes to validate 200 valid JSON files of 3,000 chained boxes
(the benchmark's scene, 2,999 joints each), beside converting the same files with to-bullet -j 1,
and beside the schema's report of every file (--schema, on a tenth of the files). Run with the
build directory and its src/ on PYTHONPATH. BENCH_QUICK=1 takes 20 files."""
import os
import subprocess
import sys
import tempfile
import time

from bench_scenes import chained_boxes_document
from morvex_bullet import json_text

BODIES = 3000
TARGET = 3.0  # validate at most this many times to-bullet -j 1


def command_seconds(*arguments):
    start = time.perf_counter()
    subprocess.run([sys.executable, "-m", "morvex_bullet", *arguments], check=True, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    count = 20 if os.environ.get("BENCH_QUICK") == "1" else 200
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for index in range(count):
            path = os.path.join(folder, "scene%03d.json" % index)
            with open(path, "w") as target:
                target.write(json_text.dumps(chained_boxes_document(BODIES, "rows", height=float(index))))
            paths.append(path)
        converting = command_seconds("to-bullet", "-j", "1", "-d", os.path.join(folder, "out"), *paths)
        validating = command_seconds("validate", *paths)
        parallel = command_seconds("validate", "-j", "4", *paths)
        tenth = paths[:max(1, count // 10)]
        schema = command_seconds("validate", "--schema", *tenth) * count / len(tenth)
    print("%d valid files of %d bodies" % (count, BODIES))
    print("%-40s %7.2f s" % ("to-bullet -j 1", converting))
    print("%-40s %7.2f s  %.2fx" % ("validate", validating, validating / converting))
    print("%-40s %7.2f s  %.2fx" % ("validate -j 4", parallel, parallel / converting))
    print("%-40s %7.2f s  %.2fx" % ("validate --schema (from a tenth)", schema, schema / converting))
    ratio = validating / converting
    print("target validate / to-bullet -j 1   %.2f <= %.2f  %s" % (ratio, TARGET, "met" if ratio <= TARGET else "MISSED"))


if __name__ == "__main__":
    main()

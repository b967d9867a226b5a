"""The cost of to-bullet's warnings (keys no schema knows, doubtful values) at 100k bodies: writes
the benchmark's chained boxes as JSON text and runs warnings_cost on it, which converts the text
with and without them in alternated runs.

    warnings_cost.py BUILD_DIR"""
import os
import subprocess
import sys
import tempfile

from bench_scenes import chained_boxes_document

BODIES = 100000
RUNS = 15


def main(build_dir: str) -> None:
    sys.path[:0] = [build_dir, os.path.join(build_dir, "src")]
    from morvex_bullet import json_text
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "boxes.json")
        with open(path, "w", encoding="ascii") as target:
            target.write(json_text.dumps(chained_boxes_document(BODIES, "rows")))
        print("%dk bodies: " % (BODIES // 1000), end="", flush=True)
        subprocess.run([os.path.join(build_dir, "benchmarks", "warnings_cost"), path, str(RUNS)], check=True)


if __name__ == "__main__":
    main(sys.argv[1])

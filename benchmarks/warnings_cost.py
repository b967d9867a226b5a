"""The cost of to-bullet's warnings (keys no schema knows, doubtful values) at 100k bodies: writes
the benchmark's chained boxes as JSON text and runs warnings_cost on it, which converts the text
with and without them in alternated runs; then the share of that cost in the median run of
`morvex-bullet to-bullet` of the same file.

    warnings_cost.py BUILD_DIR"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from bench_scenes import chained_boxes_document

BODIES = 100000
RUNS = 15
COMMAND_RUNS = 7


def main(build_dir: str) -> None:
    sys.path[:0] = [build_dir, os.path.join(build_dir, "src")]
    from morvex_bullet import json_text
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "boxes.json")
        with open(path, "w", encoding="ascii") as target:
            target.write(json_text.dumps(chained_boxes_document(BODIES, "rows")))
        result = subprocess.run([os.path.join(build_dir, "benchmarks", "warnings_cost"), path, str(RUNS)],
                                check=True, capture_output=True, text=True)
        report, figures = result.stdout.splitlines()
        plain, warned = map(float, figures.split())
        print("%dk bodies: %s" % (BODIES // 1000, report))
        environment = dict(os.environ, PYTHONPATH=os.pathsep.join([build_dir, os.path.join(build_dir, "src")]))
        command = [sys.executable, "-m", "morvex_bullet", "to-bullet", "-f", path, "-o",
                   os.path.join(directory, "boxes.bullet")]
        seconds = []
        for _ in range(COMMAND_RUNS):
            start = time.perf_counter()
            subprocess.run(command, check=True, env=environment)
            seconds.append(time.perf_counter() - start)
        whole = 1000 * statistics.median(seconds)
        print("%dk bodies: morvex-bullet to-bullet %.0f ms (median of %d); the warnings %.1f ms of it (%.1f%%)"
              % (BODIES // 1000, whole, COMMAND_RUNS, warned - plain, 100 * (warned - plain) / whole))


if __name__ == "__main__":
    main(sys.argv[1])

"""File to file, JSON text to .bullet and back, through the module's text functions beside the
way through the document (JSON text to the document and the dict conversion, as `load` and
`save` took it) and beside Bullet's own floor, all in one run:

    text_files_speed.py BUILD_DIR

For each scene: both file-to-file paths, convert_from_json on an already-parsed document,
convert_to_json alone, Bullet writing the same scene and parsing its bytes, and the peak RSS
each file-to-file path adds; then the growth from 10k to 100k bodies, 8 threads and 8
processes converting 8 files of 10k bodies, and 200 files of 3,000 bodies in a batch of 8
threads beside today's 8 processes. BENCH_QUICK=1 stops at 10k bodies and 180k triangles.
"""
import concurrent.futures
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

import bench
from bench import best, peak
from bench_scenes import ChainedBoxes, GridMesh, chained_boxes_document
from bullet_floors import BulletFloors
from measuring import ChildFailure, measure, run_in_child, timed

THREADS = 8
THREAD_FILE_BODIES = 10000
BATCH_FILES = 200
BATCH_FILE_BODIES = 3000
FOOTER_SIZE = 16
MIB = 1 << 20
# glibc gives a large block its own mapping and unmaps it when freed, and hands
# freed heap tops back: each conversion then faults its pages in anew, and in
# one process the threads' faults and mappings take turns at its one memory
# map. Raised thresholds keep freed memory for the next conversion.
KEPT_MEMORY_TUNABLES = "glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=4294967296"


def read(path):
    with open(path, "rb") as source:
        return source.read()


def document_to_bullet(source, target):
    """Today's way: the document of the text, the dict conversion, the file written whole."""
    from morvex_bullet.document_files import document_from_text, write_whole
    import _morvex_bullet_api
    write_whole(target, _morvex_bullet_api.convert_from_json(document_from_text(read(source))))


def document_to_json(source, target):
    from morvex_bullet.document_files import json_file_contents, write_whole
    import _morvex_bullet_api
    write_whole(target, *json_file_contents(_morvex_bullet_api.convert_to_json(read(source))))


def text_to_bullet(source, target):
    from morvex_bullet.document_files import bullet_from_text, write_whole
    write_whole(target, bullet_from_text(read(source))[0])


def text_to_json(source, target):
    from morvex_bullet.document_files import json_file_of_bullet, write_whole
    write_whole(target, *json_file_of_bullet(read(source))[0])


def scenes(quick):
    if quick:
        return [ChainedBoxes(n, layout) for layout in ("rows", "shuffled") for n in (1000, 10000)] + [GridMesh(180000)]
    return ([ChainedBoxes(n, layout) for layout in ("rows", "shuffled") for n in (10000, 100000)] +
            [GridMesh(1000000)])


def file_to_file(function, source, target):
    def operation():
        start = time.perf_counter()
        function(source, target)
        return time.perf_counter() - start, None
    return operation


def measure_scene(module, floors, scene, directory):
    """The figures of one scene, as a JSON-able dict."""
    from morvex_bullet import json_text
    text_path = os.path.join(directory, "scene.json")
    bullet_path = os.path.join(directory, "scene.bullet")
    document = scene.document()
    data = module.convert_from_json(document)
    with open(text_path, "w") as output:
        output.write(json_text.dumps(module.convert_to_json(data)) + "\n")
    with open(bullet_path, "wb") as output:
        output.write(data)
    out = os.path.join(directory, "out")
    result = {"scene": scene.name, "bodies": scene.bodies}
    result["from_json"], _ = measure(timed(module.convert_from_json, document))
    del document
    result["text_to_bullet"], _ = measure(file_to_file(text_to_bullet, text_path, out + ".bullet"))
    result["document_to_bullet"], _ = measure(file_to_file(document_to_bullet, text_path, out + ".bullet"))
    result["bullet_write"], _ = measure(lambda: scene.write_with_bullet(floors))
    result["to_json"], _ = measure(timed(module.convert_to_json, data))
    result["text_to_json"], _ = measure(file_to_file(text_to_json, bullet_path, out + ".json"))
    result["document_to_json"], _ = measure(file_to_file(document_to_json, bullet_path, out + ".json"))
    bullet_bytes = data[:-FOOTER_SIZE]
    result["bullet_parse"], _ = measure(lambda: (floors.parse(bullet_bytes), None))
    return result


def ratio(numerator, denominator):
    figure = bench.ratio(numerator, denominator)
    return math.nan if figure is None else figure


def scene_lines(result):
    name = result["scene"]
    lines = []
    for direction, text, document, reference, floor in (
            ("text -> .bullet", "text_to_bullet", "document_to_bullet", "from_json", "bullet_write"),
            (".bullet -> text", "text_to_json", "document_to_json", "to_json", "bullet_parse")):
        lines.append("%-14s %-15s text %7.1f ms, via document %7.1f ms (%.2fx), %s %7.1f ms (%.2fx), "
                     "Bullet %7.1f ms (%.2fx); peak RSS %4.0f MiB, via document %4.0f MiB (%.2fx)" % (
                         name, direction, 1000 * (best(result, text) or math.nan),
                         1000 * (best(result, document) or math.nan),
                         ratio(best(result, text), best(result, document)),
                         "convert_" + reference, 1000 * (best(result, reference) or math.nan),
                         ratio(best(result, text), best(result, reference)),
                         1000 * (best(result, floor) or math.nan), ratio(best(result, text), best(result, floor)),
                         (peak(result, text) or math.nan) / MIB, (peak(result, document) or math.nan) / MIB,
                         ratio(peak(result, text), peak(result, document))))
    for operation in result:
        if isinstance(result[operation], dict) and "error" in result[operation]:
            lines.append("%s, %s failed: %s" % (name, operation, result[operation]["error"]))
    return lines


def growth_lines(results):
    by_name = {result["scene"]: result for result in results}
    lines = []
    for layout in ("rows", "shuffled"):
        small, large = by_name.get(layout + " 10k"), by_name.get(layout + " 100k")
        if not small or not large:
            continue
        figures = [math.log10(ratio(best(large, operation), best(small, operation)))
                   for operation in ("text_to_bullet", "bullet_write", "text_to_json", "bullet_parse")]
        lines.append("growth 10k->100k %-8s text -> .bullet %.2f (Bullet write %.2f), .bullet -> text %.2f "
                     "(Bullet parse %.2f)" % ((layout,) + tuple(figures)))
    return lines


def wall_seconds(executor, function, jobs):
    start = time.perf_counter()
    for future in [executor.submit(function, source, target) for source, target in jobs]:
        future.result()
    return time.perf_counter() - start


def warm(executor, workers):
    """Starts every worker of a pool before it is timed."""
    for future in [executor.submit(time.sleep, 0.05) for _ in range(workers)]:
        future.result()


def make_files(directory, count, bodies):
    import _morvex_bullet_api as module
    from morvex_bullet import json_text
    jobs = {"bullet": [], "json": []}
    for k in range(count):
        document = chained_boxes_document(bodies, ("rows", "shuffled")[k % 2], height=2.0 * k)
        data = module.convert_from_json(document)
        stem = os.path.join(directory, "scene%03d" % k)
        with open(stem + ".json", "w") as output:
            output.write(json_text.dumps(module.convert_to_json(data)) + "\n")
        with open(stem + ".bullet", "wb") as output:
            output.write(data)
        jobs["bullet"].append((stem + ".json", stem + ".out.bullet"))
        jobs["json"].append((stem + ".bullet", stem + ".out.json"))
    return jobs


def measure_threads(directory):
    """8 files, file to file, in 1 thread, 8 threads and 8 processes."""
    jobs = make_files(directory, THREADS, THREAD_FILE_BODIES)
    result = {}
    with concurrent.futures.ThreadPoolExecutor(1) as one, concurrent.futures.ThreadPoolExecutor(THREADS) as threads, \
            concurrent.futures.ProcessPoolExecutor(THREADS) as processes:
        for pool in (threads, processes):
            warm(pool, THREADS)
        for to, function in (("bullet", text_to_bullet), ("json", text_to_json)):
            result[to] = {name: min(wall_seconds(pool, function, jobs[to]) for _ in range(3))
                          for name, pool in (("one", one), ("threads", threads), ("processes", processes))}
    return result


def measure_batch(directory):
    """200 files of 3,000 bodies: the batch in 8 threads beside today's way in 8 processes."""
    import morvex_bullet
    jobs = make_files(directory, BATCH_FILES, BATCH_FILE_BODIES)
    sources = [source for source, _ in jobs["bullet"]]
    out_dir = os.path.join(directory, "out")
    result = {}
    start = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(THREADS) as threads:
        outcomes = morvex_bullet.convert_files(sources, out_dir, executor=threads)
    result["threads"] = time.perf_counter() - start
    assert all(outcome.error is None for outcome in outcomes)
    start = time.perf_counter()
    with concurrent.futures.ProcessPoolExecutor(THREADS) as processes:
        wall_seconds(processes, document_to_bullet, jobs["bullet"])
    result["processes_via_document"] = time.perf_counter() - start
    return result


def threads_with_kept_memory(build_dir):
    """measure_threads in a new interpreter whose glibc keeps freed memory."""
    program = ("import json, sys; sys.path[:0] = %r; import text_files_speed as bench; "
               "print(json.dumps(bench.in_directory(bench.measure_threads)))"
               % [os.path.dirname(os.path.abspath(__file__)), build_dir, os.path.join(build_dir, "src")])
    environment = dict(os.environ, GLIBC_TUNABLES=KEPT_MEMORY_TUNABLES)
    output = subprocess.run([sys.executable, "-c", program], env=environment, capture_output=True, check=True,
                            timeout=900)
    return json.loads(output.stdout)


def thread_lines(threads, batch, kept_memory):
    lines = []
    for figures_of_run, allocator in ((threads, "glibc's defaults"), (kept_memory, KEPT_MEMORY_TUNABLES)):
        for to, label in (("bullet", "text -> .bullet"), ("json", ".bullet -> text")):
            figures = figures_of_run[to]
            lines.append("%d files of %dk bodies, %s, %s: 1 thread %.1f ms, %d threads %.1f ms (%.2fx), "
                         "%d processes %.1f ms (%.2fx); threads / processes %.2f" % (
                             THREADS, THREAD_FILE_BODIES // 1000, label, allocator, 1000 * figures["one"], THREADS,
                             1000 * figures["threads"], figures["one"] / figures["threads"], THREADS,
                             1000 * figures["processes"], figures["one"] / figures["processes"],
                             figures["processes"] / figures["threads"]))
    lines.append("%d files of %d bodies, text -> .bullet: batch of %d threads %.2f s, today's %d processes via the "
                 "document %.2f s (%.2fx)" % (BATCH_FILES, BATCH_FILE_BODIES, THREADS, batch["threads"], THREADS,
                                            batch["processes_via_document"],
                                            batch["processes_via_document"] / batch["threads"]))
    return lines


def in_directory(action):
    directory = tempfile.mkdtemp(prefix="morvex-bench-")
    try:
        return action(directory)
    finally:
        shutil.rmtree(directory)


def main():
    build_dir = sys.argv[1]
    quick = os.environ.get("BENCH_QUICK") == "1"
    sys.path[:0] = [build_dir, os.path.join(build_dir, "src")]
    import _morvex_bullet_api as module
    floors = BulletFloors(os.path.join(build_dir, "benchmarks", "libbullet_floors.so"))
    print("%d cores; best of 3 (of 5 below 0.5 s); file to file through the page cache" % os.cpu_count())
    results = []
    for scene in scenes(quick):
        print("measuring %s" % scene.name, file=sys.stderr, flush=True)
        try:
            result = run_in_child(lambda: in_directory(lambda directory: measure_scene(module, floors, scene,
                                                                                          directory)), 900.0)
        except ChildFailure as failure:
            print("%s failed: %s" % (scene.name, failure))
            continue
        results.append(result)
        print("\n".join(scene_lines(result)), flush=True)
    print("\n".join(growth_lines(results)))
    print("measuring threads", file=sys.stderr, flush=True)
    threads = run_in_child(lambda: in_directory(measure_threads), 900.0)
    kept_memory = threads_with_kept_memory(build_dir)
    batch = run_in_child(lambda: in_directory(measure_batch), 900.0)
    print("\n".join(thread_lines(threads, batch, kept_memory)))


if __name__ == "__main__":
    main()

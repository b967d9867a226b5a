"""Cost of both conversions beside Bullet's own cost of the same work.

    bench.py BUILD_DIR

Prints one table and writes BUILD_DIR/bench.json. For each scene it measures
convert_from_json beside Bullet's default setup writing the same bytes, and
convert_to_json beside Bullet's parse of those bytes (plus a walk of its
lists) and beside btBulletWorldImporter loading them; then the growth from
10k to 100k bodies, the hub's beside the spread scene's, and the speed-up of
8 threads converting eight scenes.
BENCH_QUICK=1 stops at 10k bodies and 180k triangles.
"""
import gc
import json
import math
import os
import sys
import threading
import time

from bench_scenes import ChainedBoxes, GridMesh, chained_boxes_document
from bullet_floors import BulletFloors
from measuring import ChildFailure, measure, measure_each_in_child, run_in_child, timed

FOOTER_SIZE = 16
# Bullet's default broadphase keeps a pair for every two co-located bodies: a
# conversion that does the same runs out of this much address space, not the machine's memory.
CO_LOCATED_ADDRESS_LIMIT = 4 << 30
THREADS = 8
THREAD_SCENE_BODIES = 10000
MIB = 1 << 20
SCENE_TIMEOUT = 900.0


def scenes(quick):
    if quick:
        return ([ChainedBoxes(n, layout) for layout in ("rows", "shuffled") for n in (1000, 10000)] +
                [ChainedBoxes(10000, "co-located"), ChainedBoxes(10000, "hub"), GridMesh(180000)])
    return ([ChainedBoxes(n, "rows") for n in (1000, 10000, 20000, 100000)] +
            [ChainedBoxes(n, "shuffled") for n in (1000, 10000, 100000)] +
            [ChainedBoxes(20000, "co-located")] +
            [ChainedBoxes(n, "hub") for n in (10000, 100000)] +
            [GridMesh(n) for n in (180000, 1000000, 2 ** 21 + 2, 4000000)])


def measure_scene(module, floors, scene):
    """Every figure of one scene, as a JSON-able dict."""
    co_located = scene.layout == "co-located"
    result = {"scene": scene.name, "bodies": scene.bodies, "triangles": scene.triangles}
    document = scene.document()
    result["from_json"], data = measure(timed(module.convert_from_json, document),
                                        CO_LOCATED_ADDRESS_LIMIT if co_located else None)
    del document
    if co_located:
        # Not timed: deferring the pair search is not Bullet's default setup, but the bytes are the same.
        _, bullet_bytes = scene.write_with_bullet(floors, defer_pairs=True)
        result["bullet_write"] = {"skipped": "Bullet's default setup keeps a pair for every two bodies"}
    else:
        result["bullet_write"], bullet_bytes = measure(lambda: scene.write_with_bullet(floors))
    if data is not None and bullet_bytes is not None:
        result["identical_bytes"] = data[:-FOOTER_SIZE] == bullet_bytes
    if data is not None:
        bullet_bytes = data[:-FOOTER_SIZE]
    elif bullet_bytes is not None:
        data = bullet_bytes
    else:
        return result
    result["bytes"] = len(bullet_bytes) + FOOTER_SIZE
    result["to_json"], _ = measure(timed(module.convert_to_json, data))
    result["to_json_collected"], _ = measure(timed(converted_and_collected, module, data))
    result["bullet_parse"], _ = measure(lambda: (floors.parse(bullet_bytes), None))
    if co_located:
        result["bullet_importer"] = {"skipped": "Bullet's default setup keeps a pair for every two bodies"}
    else:
        result["bullet_importer"] = measure_each_in_child(lambda: (floors.load(bullet_bytes), None))
    return result


def converted_and_collected(module, data):
    """convert_to_json and the collections that carry its document to the
    oldest generation, which a caller with the collector on pays soon after
    the call: the document's containers are made with the collector held off
    and all start in the youngest generation."""
    document = module.convert_to_json(data)
    for generation in range(3):
        gc.collect(generation)
    return document


def parallel_seconds(function, inputs, threads):
    """Wall time of converting every input, spread over `threads` threads."""
    def work(share):
        for item in share:
            function(item)
    workers = [threading.Thread(target=work, args=(inputs[i::threads],)) for i in range(threads)]
    start = time.perf_counter()
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    return time.perf_counter() - start


def measure_threads(module, floors):
    """The two conversions, and Bullet's parse alone as what the machine's cores give."""
    documents = [chained_boxes_document(THREAD_SCENE_BODIES, ("rows", "shuffled")[k % 2], height=2.0 * k)
                 for k in range(THREADS)]
    datas = [module.convert_from_json(document) for document in documents]
    result = {"scenes": THREADS, "bodies_per_scene": THREAD_SCENE_BODIES, "threads": THREADS}
    bullet_datas = [data[:-FOOTER_SIZE] for data in datas]
    for direction, function, inputs in (("from_json", module.convert_from_json, documents),
                                        ("to_json", module.convert_to_json, datas),
                                        ("bullet_parse", floors.parse, bullet_datas)):
        one = min(parallel_seconds(function, inputs, 1) for _ in range(3))
        many = min(parallel_seconds(function, inputs, THREADS) for _ in range(3))
        result[direction] = {"one_thread": one, "threads": many, "speed_up": one / many}
    return result


def best(result, operation):
    return result.get(operation, {}).get("best")


def peak(result, operation):
    return result.get(operation, {}).get("peak_bytes")


def ratio(numerator, denominator):
    return numerator / denominator if numerator and denominator else None


def growth(results, layout, operation):
    """log10 of the cost ratio from 10k to 100k bodies of one layout."""
    small = best(results.get("%s 10k" % layout, {}), operation)
    large = best(results.get("%s 100k" % layout, {}), operation)
    return math.log10(large / small) if small and large else None


def summarize(results, threads):
    """Ratios, growth exponents and the co-located cost beside spread bodies."""
    by_name = {result["scene"]: result for result in results}
    for result in results:
        result["from_json_per_bullet"] = ratio(best(result, "from_json"), best(result, "bullet_write"))
        result["to_json_per_parse"] = ratio(best(result, "to_json"), best(result, "bullet_parse"))
        result["to_json_per_importer"] = ratio(best(result, "to_json"), best(result, "bullet_importer"))
    growths = {layout: {operation: growth(by_name, layout, operation)
                        for operation in ("from_json", "bullet_write", "to_json", "bullet_parse", "bullet_importer")}
               for layout in ("rows", "shuffled", "hub")}
    co_located = {}
    for result in results:
        if result["scene"].startswith("co-located"):
            spread = by_name.get(result["scene"].replace("co-located", "rows"), {})
            co_located = {"scene": result["scene"], "spread_scene": spread.get("scene"),
                          "from_json_per_spread": ratio(best(result, "from_json"), best(spread, "from_json")),
                          "to_json_per_spread": ratio(best(result, "to_json"), best(spread, "to_json")),
                          "from_json_peak_per_spread": ratio(peak(result, "from_json"), peak(spread, "from_json"))}
    summary = {"results": results, "growth_10k_to_100k": growths, "co_located": co_located, "threads": threads}
    summary["targets"] = targets(summary)
    return summary


def milliseconds(result, operation):
    figure = result.get(operation, {})
    if "best" in figure:
        return "%.1f" % (1000 * figure["best"])
    return "failed" if "error" in figure else "n/a" if "skipped" in figure else "-"


def times(value):
    return "%.2fx" % value if value is not None else "-"


def megabytes(result, operation):
    figure = peak(result, operation)
    return "%.0f" % (figure / MIB) if figure is not None else "-"


def per_element(result):
    if result["triangles"]:
        return "%.1f/tri" % (result["bytes"] / result["triangles"])
    return "%.0f" % (result["bytes"] / result["bodies"])


COLUMNS = [("scene", 18), ("bytes/body", 10), ("from_json", 10), ("Bullet", 10), ("ratio", 6),
           ("to_json", 9), ("+gc", 8), ("parse", 9), ("ratio", 6), ("importer", 9), ("ratio", 6),
           ("RSS from", 8), ("RSS to", 7)]


def table_row(cells):
    return " ".join(cell.rjust(width) if i else cell.ljust(width) for i, (cell, (_, width)) in
                    enumerate(zip(cells, COLUMNS)))


# (what, where to read it, the bound, whether the figure must stay at or below it)
TARGETS = [
    ("from_json / Bullet, rows 100k", ("rows 100k", "from_json_per_bullet"), 0.5, True),
    ("from_json / Bullet, shuffled 100k", ("shuffled 100k", "from_json_per_bullet"), 1.0, True),
    ("from_json / Bullet, mesh 1M", ("mesh 1M tri", "from_json_per_bullet"), 1.1, True),
    ("from_json growth, rows", ("growth", "rows"), 1.15, True),
    ("from_json growth, shuffled", ("growth", "shuffled"), 1.15, True),
    ("from_json co-located / spread", ("co-located", "from_json_per_spread"), 3.0, True),
    ("from_json growth, hub - rows", ("growth beside rows", "hub"), 0.0, True),
    ("to_json / parse, rows 100k", ("rows 100k", "to_json_per_parse"), 1.3, True),
    ("to_json / parse, shuffled 100k", ("shuffled 100k", "to_json_per_parse"), 1.3, True),
    ("to_json / parse, mesh 1M", ("mesh 1M tri", "to_json_per_parse"), 1.3, True),
    ("to_json / importer, rows 100k", ("rows 100k", "to_json_per_importer"), 0.7, True),
    ("to_json / importer, shuffled 100k", ("shuffled 100k", "to_json_per_importer"), 0.7, True),
    ("to_json / importer, mesh 1M", ("mesh 1M tri", "to_json_per_importer"), 0.7, True),
    ("from_json speed-up, 8 threads", ("threads", "from_json"), 4.0, False),
]


def target_figure(summary, place):
    where, key = place
    if where == "growth":
        return summary["growth_10k_to_100k"][key]["from_json"]
    if where == "growth beside rows":
        # Of the growths as printed, so that equal lines make no difference.
        growths = summary["growth_10k_to_100k"]
        if growths[key]["from_json"] is None or growths["rows"]["from_json"] is None:
            return None
        return round(growths[key]["from_json"], 2) - round(growths["rows"]["from_json"], 2)
    if where == "co-located":
        return summary["co_located"].get(key)
    if where == "threads":
        return summary["threads"].get(key, {}).get("speed_up")
    return next((result.get(key) for result in summary["results"] if result["scene"] == where), None)


def targets(summary):
    """Each target whose figure this run measured, with the figure and whether it is met."""
    measured = []
    for label, place, bound, at_most in TARGETS:
        figure = target_figure(summary, place)
        if figure is not None:
            measured.append({"target": label, "figure": figure, "bound": bound, "at_most": at_most,
                             "met": figure <= bound if at_most else figure >= bound})
    return measured


def target_lines(summary):
    lines = ["target %-34s %5.2f %s %.2f  %s" % (target["target"], target["figure"],
                                                 "<=" if target["at_most"] else ">=", target["bound"],
                                                 "met" if target["met"] else "MISSED")
             for target in summary["targets"]]
    if os.cpu_count() < 8 and lines:
        lines.append("(the thread target is for machines of 8 or more cores; this one has %d)" % os.cpu_count())
    return lines


def table(summary, quick):
    lines = ["%d cores, %s run; best of 3 (of 5 below 0.5 s); times in ms; peak RSS added by one conversion in MiB"
             % (os.cpu_count(), "quick" if quick else "full"),
             table_row([name for name, _ in COLUMNS])]
    notes = []
    for result in summary["results"]:
        lines.append(table_row([
            result["scene"], per_element(result) if "bytes" in result else "-",
            milliseconds(result, "from_json"), milliseconds(result, "bullet_write"),
            times(result["from_json_per_bullet"]),
            milliseconds(result, "to_json"), milliseconds(result, "to_json_collected"),
            milliseconds(result, "bullet_parse"), times(result["to_json_per_parse"]),
            milliseconds(result, "bullet_importer"), times(result["to_json_per_importer"]),
            megabytes(result, "from_json"), megabytes(result, "to_json")]))
        if result.get("identical_bytes") is False:
            notes.append("WARNING %s: the module's bytes differ from Bullet's default setup" % result["scene"])
        for operation in ("from_json", "bullet_write", "to_json", "to_json_collected", "bullet_parse",
                          "bullet_importer"):
            for outcome in ("error", "skipped"):
                if outcome in result.get(operation, {}):
                    notes.append("%s, %s %s: %s" % (result["scene"], operation, outcome, result[operation][outcome]))
    for layout, figures in summary["growth_10k_to_100k"].items():
        if figures["from_json"] is not None:
            lines.append("growth 10k->100k %-8s from_json %.2f (Bullet %.2f)  to_json %.2f (parse %.2f, importer %.2f)"
                         % ((layout,) + tuple(figures[key] or float("nan") for key in
                                              ("from_json", "bullet_write", "to_json", "bullet_parse",
                                               "bullet_importer"))))
    co_located = summary["co_located"]
    if co_located:
        lines.append("%s beside %s: from_json %s, to_json %s, from_json peak RSS %s" % (
            co_located["scene"], co_located["spread_scene"], times(co_located["from_json_per_spread"]),
            times(co_located["to_json_per_spread"]), times(co_located["from_json_peak_per_spread"])))
    threads = summary["threads"]
    if "error" in threads:
        notes.append("threads: %s" % threads["error"])
    else:
        for direction in ("from_json", "to_json", "bullet_parse"):
            figures = threads[direction]
            lines.append("%d threads, %d scenes of %dk bodies, %s: 1 thread %.1f ms, %d threads %.1f ms, speed-up %.2fx"
                         % (threads["threads"], threads["scenes"], threads["bodies_per_scene"] // 1000, direction,
                            1000 * figures["one_thread"], threads["threads"], 1000 * figures["threads"],
                            figures["speed_up"]))
    return "\n".join(lines + target_lines(summary) + notes)


def main():
    build_dir = sys.argv[1]
    quick = os.environ.get("BENCH_QUICK") == "1"
    sys.path.insert(0, build_dir)
    import _morvex_bullet_api as module
    floors = BulletFloors(os.path.join(build_dir, "benchmarks", "libbullet_floors.so"))
    results = []
    for scene in scenes(quick):
        print("measuring %s" % scene.name, file=sys.stderr, flush=True)
        try:
            results.append(run_in_child(lambda: measure_scene(module, floors, scene), SCENE_TIMEOUT))
        except ChildFailure as failure:
            results.append({"scene": scene.name, "bodies": scene.bodies, "triangles": scene.triangles,
                            "from_json": {"error": str(failure)}})
    print("measuring threads", file=sys.stderr, flush=True)
    try:
        threads = run_in_child(lambda: measure_threads(module, floors))
    except ChildFailure as failure:
        threads = {"error": str(failure)}
    summary = summarize(results, threads)
    summary.update({"cores": os.cpu_count(), "quick": quick})
    with open(os.path.join(build_dir, "bench.json"), "w") as output:
        json.dump(summary, output, indent=1)
    print(table(summary, quick))


if __name__ == "__main__":
    main()

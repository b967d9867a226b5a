"""physics-02 JSON text of chained-box scenes (10k and 100k bodies) through the module's text
functions beside the way through the document that they replaced, in one run:

    physics_02_text_speed.py BUILD_DIR [OTHER_BUILD_DIR]

For each scene: to_json_text of its .bullet data and to_bullet of its text, each beside the
document's way (convert_to_json_with_report and json_text.dumps; json.loads, the schema's number
types, the dict conversion and the walks for warnings); then the command line's to-json and
to-bullet file to file, and, given another build (one made before this change), its command line
on the same files. Times are the best of the runs, in ms.
"""
import os
import subprocess
import sys
import tempfile
import time

from bench_scenes import chained_boxes_document
from measuring import measure, timed

PHYSICS_02 = "http://morvex.example/schemas/physics-02.json"
COUNTS = (10000, 100000)
COMMAND_RUNS = 3


def physics_02_document(count):
    """Shuffled chained boxes under physics-02, with the world's gravity and a damped body in ten."""
    document = chained_boxes_document(count, "shuffled")
    for index, body in enumerate(document["bodies"].values()):
        if index % 10 == 0:
            body["linear_damping"] = 0.25
    return dict(document, **{"$schema": PHYSICS_02, "world": {"gravity": [0.0, -9.8100004196167, 0.0]}})


def through_the_document_to_text(data):
    from morvex_bullet import _core, json_text
    return json_text.dumps(_core.convert_to_json_with_report(data, schema="physics-02")[0])


def through_the_document_to_bullet(text):
    import _morvex_bullet_api
    from morvex_bullet.document_files import conversion_warnings, document_from_text
    document = document_from_text(text)
    return _morvex_bullet_api.convert_from_json(document), conversion_warnings(document)


def command_seconds(build_dir, *arguments):
    """The best wall time of the command line run on the files, in a new process each time."""
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([build_dir, os.path.join(build_dir, "src")]))
    best = None
    for _ in range(COMMAND_RUNS):
        start = time.perf_counter()
        subprocess.run([sys.executable, "-m", "morvex_bullet"] + list(arguments), env=environment, check=True)
        seconds = time.perf_counter() - start
        best = seconds if best is None else min(best, seconds)
    return best


def milliseconds(result):
    return "%.0f" % (result[0]["best"] * 1000.0) if "best" in result[0] else result[0]["error"]


def main(build_dir, other_build_dir=None):
    sys.path[:0] = [build_dir, os.path.join(build_dir, "src")]
    import morvex_bullet
    rows = []
    with tempfile.TemporaryDirectory() as directory:
        for count in COUNTS:
            data = morvex_bullet.to_bullet(physics_02_document(count))
            text = morvex_bullet.to_json_text(data)
            assert text == through_the_document_to_text(data)
            assert morvex_bullet.to_bullet(text) == data
            bullet_path = os.path.join(directory, "scene.bullet")
            text_path = os.path.join(directory, "scene.json")
            with open(bullet_path, "wb") as output:
                output.write(data)
            with open(text_path, "w") as output:
                output.write(text + "\n")
            label = "%dk" % (count // 1000)
            rows.append(("to_json_text " + label, milliseconds(measure(timed(morvex_bullet.to_json_text, data))),
                         milliseconds(measure(timed(through_the_document_to_text, data)))))
            rows.append(("to_bullet of text " + label, milliseconds(measure(timed(morvex_bullet.to_bullet, text))),
                         milliseconds(measure(timed(through_the_document_to_bullet, text)))))
            for command, source, target in (("to-json", bullet_path, "out.json"),
                                            ("to-bullet", text_path, "out.bullet")):
                arguments = (command, source, "-f", "-o", os.path.join(directory, target))
                other = "%.0f" % (command_seconds(other_build_dir, *arguments) * 1000.0) if other_build_dir else "-"
                rows.append(("command line %s %s" % (command, label),
                             "%.0f" % (command_seconds(build_dir, *arguments) * 1000.0), other))
    print("physics-02 JSON text, chained boxes (shuffled), ms, best of runs; before: the way through the "
          "document (functions), the other build (command line)")
    print("%-32s %8s %8s" % ("", "now", "before"))
    for name, ours, theirs in rows:
        print("%-32s %8s %8s" % (name, ours, theirs))


if __name__ == "__main__":
    main(*sys.argv[1:])

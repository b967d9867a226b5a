"""Prints how long the JSON text of a 100,000-body document takes to write and read through
ujson and through the standard library (in the package's one form; it reads with the cycle
collector paused), and what giving its numbers their types costs. Run with the build directory and its src/ on PYTHONPATH."""
import math
import random
import time

import _morvex_bullet_api
from morvex_bullet import json_text
from morvex_bullet.number_types import number_converter
from morvex_bullet.schema import read_schema

BODIES = 100_000


def rotated_boxes(count):
    generator = random.Random(1)
    bodies = {}
    for i in range(count):
        angle = generator.uniform(0.0, 2.0 * math.pi)
        c, s = math.cos(angle), math.sin(angle)
        bodies["box%06d" % i] = {
            "type": "dynamic", "mass": 1.0, "friction": 0.5, "restitution": 0.0,
            "transform": {"translation": [generator.uniform(-100.0, 100.0) for _ in range(3)],
                          "basis": [[c, s, 0.0], [-s, c, 0.0], [0.0, 0.0, 1.0]]},
            "shape": {"type": "box", "extents": [1.0, 2.0, 0.5]}}
    return {"bodies": bodies, "constraints": {}}


def paused_ujson_loads(text):
    with json_text._collector_paused():
        return json_text.ujson.loads(text)


def timed(label, function, *arguments):
    start = time.perf_counter()
    result = function(*arguments)
    print("%-40s %6.2f s" % (label, time.perf_counter() - start))
    return result


def main():
    # Through the module, so the floats are the float32 values a converted document holds.
    document = _morvex_bullet_api.convert_to_json(_morvex_bullet_api.convert_from_json(rotated_boxes(BODIES)))
    text = timed("dumps, ujson", json_text.dumps, document)
    timed("dumps, standard library", json_text.standard_dumps, document)
    print("%-40s %6.1f MB" % ("text", len(text) / 1e6))
    # The first parse of a text this large takes its memory from the system: untimed.
    json_text.loads(text)
    value = timed("loads, the package's (standard library)", json_text.loads, text)
    timed("loads, ujson, the same way", paused_ujson_loads, text)
    timed("loads, standard library, collector on", json_text.json.loads, text)
    converter = number_converter(read_schema())
    timed("number types", converter, value)


if __name__ == "__main__":
    main()

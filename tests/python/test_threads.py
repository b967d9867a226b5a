"""Both conversions run the Bullet side with the interpreter lock released: eight threads converting different
scenes at once get exactly what one thread gets."""
import threading

import pytest

import _morvex_bullet_api as module
from documents import body, constraint, limits, rotation, transform

THREADS = 8
ROUNDS = 3


def chained_boxes(count, offset):
    bodies = {"box%04d" % i: body({"type": "box", "extents": [1.0, 1.0, 1.0]},
                                  placement=transform((0.9 * i + offset, 0.0, 0.0))) for i in range(count)}
    constraints = {"link%04d" % i: constraint("box%04d" % i, "box%04d" % (i + 1),
                                              frame=transform((0.9 * i + 0.45 + offset, 0.0, 0.0)),
                                              angular=limits((10.0, 20.0, 30.0)))
                   for i in range(count - 1)}
    return {"bodies": bodies, "constraints": constraints}


def every_shape():
    shapes = [
        {"type": "box", "extents": [1.0, 2.0, 3.0]},
        {"type": "box", "extents": [1.0, 2.0, 0.0]},
        {"type": "sphere", "radius": 0.75, "transform": transform((0.0, 1.0, 0.0))},
        {"type": "cylinder", "axis": "x", "radius": 1.0, "length": 4.0},
        {"type": "capsule", "axis": "z", "radius": 0.5, "length": 2.0},
        {"type": "hull", "points": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]},
    ]
    bodies = {"shape%d" % i: body(shape, placement=transform((2.0 * i, 0.0, 0.0), rotation((0, 0, 1), 15 * i)))
              for i, shape in enumerate(shapes)}
    bodies["still"] = body({"type": "sphere", "radius": 1.0}, body_type="kinematic", mass=0.0)
    return {"coordinate_system": ["forward", "right", "up"], "bodies": bodies,
            "constraints": {"hinge": constraint("shape0", "shape4", frame=transform((4.0, 0.0, 0.0)))}}


def ground(side):
    vertices = [[float(x), float(y), 0.0] for y in range(side + 1) for x in range(side + 1)]
    indices = []
    for y in range(side):
        for x in range(side):
            a = y * (side + 1) + x
            indices += [a, a + 1, a + side + 1, a + 1, a + side + 2, a + side + 1]
    return {"bodies": {"ground": body({"type": "mesh", "indices": indices, "vertices": vertices},
                                      body_type="static", mass=0.0)},
            "constraints": {}}


DOCUMENTS = [chained_boxes(400, 0.0), every_shape(), ground(60), chained_boxes(50, 7.0)]


def run_on_threads(work):
    """work(thread_index) on every thread at once; the results by thread."""
    start = threading.Barrier(THREADS)
    results = [None] * THREADS

    def run(index):
        start.wait()
        results[index] = work(index)

    threads = [threading.Thread(target=run, args=(index,)) for index in range(THREADS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return results


def each_scene(index, convert, inputs):
    """Every scene, ROUNDS times, starting at a different one on each thread."""
    return [(scene, convert(inputs[scene])) for _ in range(ROUNDS)
            for scene in ((index + k) % len(inputs) for k in range(len(inputs)))]


@pytest.mark.parametrize("direction", ["convert_from_json", "convert_to_json"])
def test_threads_get_what_one_thread_gets(direction):
    convert = getattr(module, direction)
    inputs = DOCUMENTS if direction == "convert_from_json" else [module.convert_from_json(d) for d in DOCUMENTS]
    expected = [convert(item) for item in inputs]
    for results in run_on_threads(lambda index: each_scene(index, convert, inputs)):
        assert len(results) == ROUNDS * len(inputs)
        for scene, result in results:
            assert result == expected[scene], scene


def test_threads_convert_both_ways_at_once():
    inputs = [module.convert_from_json(document) for document in DOCUMENTS]
    expected = [module.convert_to_json(data) for data in inputs]

    def both_ways(index):
        if index % 2:
            return each_scene(index, module.convert_to_json, inputs)
        return each_scene(index, module.convert_from_json, DOCUMENTS)

    for index, results in enumerate(run_on_threads(both_ways)):
        for scene, result in results:
            assert result == (expected[scene] if index % 2 else inputs[scene]), (index, scene)

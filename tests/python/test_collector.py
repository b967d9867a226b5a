"""convert_to_json holds Python's cyclic collector off while it builds the document, and leaves it on or off as it
found it, whether the call succeeds or fails."""
import gc

import pytest

import _morvex_bullet_api as module
from documents import body, transform

BOX = {"type": "box", "extents": [1.0, 1.0, 1.0]}


def many_bodies_then(last_name):
    """Bytes of 2000 boxes, far more new containers than a collection threshold, and one more body named last."""
    bodies = {"box%04d" % i: body(BOX, placement=transform((float(i), 0.0, 0.0))) for i in range(2000)}
    bodies[last_name] = body(BOX)
    return module.convert_from_json({"bodies": bodies, "constraints": {}})


READABLE = many_bodies_then("zzzzz")
# The last body's name is not UTF-8: the call fails when the document is almost complete.
NAME = b"zzzzz\x00"
assert READABLE.count(NAME) == 1
UNDECODABLE = READABLE.replace(NAME, b"zz\xff\xfez\x00")


@pytest.fixture
def collector_state():
    was_enabled = gc.isenabled()
    yield
    if was_enabled:
        gc.enable()
    else:
        gc.disable()


@pytest.mark.parametrize("enabled", [True, False])
def test_collector_state_is_kept_on_success(collector_state, enabled):
    gc.enable() if enabled else gc.disable()
    document = module.convert_to_json(READABLE)
    assert len(document["bodies"]) == 2001
    assert gc.isenabled() is enabled


@pytest.mark.parametrize("enabled", [True, False])
def test_collector_state_is_kept_on_failure(collector_state, enabled):
    gc.enable() if enabled else gc.disable()
    with pytest.raises(UnicodeDecodeError):
        module.convert_to_json(UNDECODABLE)
    assert gc.isenabled() is enabled


def test_no_collection_runs_while_the_document_is_built(collector_state):
    phases = []

    def record(phase, info):
        phases.append(phase)

    gc.enable()
    gc.collect()
    gc.callbacks.append(record)
    try:
        document = module.convert_to_json(READABLE)
    finally:
        gc.callbacks.remove(record)
    assert phases == []
    basis = document["bodies"]["box1999"]["transform"]["basis"]
    assert basis == [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]
    assert gc.is_tracked(document) and gc.is_tracked(basis) and gc.is_tracked(basis[0])

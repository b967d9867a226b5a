"""Calls release everything they make: the argument's references stay as they were, and many
calls, failing and succeeding, do not grow the process."""
import copy
import json
import os
import sys

import pytest

import _morvex_bullet_api as module
from documents import body, constraint

EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "crate_on_floor.json")


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def every_object(value):
    yield value
    if isinstance(value, dict):
        for key, item in value.items():
            yield key
            yield from every_object(item)
    elif isinstance(value, list):
        for item in value:
            yield from every_object(item)


def reference_counts(document):
    # Small ints are the interpreter's shared objects: anything may hold them.
    return [sys.getrefcount(item) for item in every_object(document) if not isinstance(item, int)]


def load_example():
    with open(EXAMPLE) as source:
        return json.load(source)


def failing_documents():
    bad_mass = load_example()
    bad_mass["bodies"]["crate"]["mass"] = 0.0
    unknown_body = load_example()
    unknown_body["constraints"]["crate_hinge"]["body_b_name"] = "nowhere"
    bad_type = load_example()
    bad_type["bodies"]["floor"]["shape"]["vertices"][3][1] = 1
    return [bad_mass, unknown_body, bad_type]


def test_argument_references_are_unchanged():
    documents = [load_example()] + failing_documents()
    for document in documents:
        # The copy shares the document's strs and floats: take it before counting.
        snapshot = copy.deepcopy(document)
        before = reference_counts(document)
        try:
            module.convert_from_json(document)
        except (TypeError, ValueError):
            pass
        assert reference_counts(document) == before
        assert document == snapshot


def test_data_references_and_bytes_are_unchanged():
    data = module.convert_from_json(load_example())
    copy_of_data = bytes(bytearray(data))
    before = sys.getrefcount(data)
    for argument in (data, data[:-16], data[:100]):
        try:
            module.convert_to_json(argument)
        except ValueError:
            pass
    assert sys.getrefcount(data) == before
    assert data == copy_of_data


def run_mixed_calls(count, good, bad_documents, data, bad_data):
    for index in range(count):
        module.convert_to_json(module.convert_from_json(good))
        module.convert_to_json(data)
        for document in bad_documents:
            with pytest.raises((TypeError, ValueError)):
                module.convert_from_json(document)
        with pytest.raises(ValueError):
            module.convert_to_json(bad_data)


def test_repeated_calls_do_not_grow_memory():
    good = load_example()
    chained = {"bodies": {"a%03d" % i: body({"type": "box", "extents": [1.0, 1.0, 1.0]}) for i in range(50)},
               "constraints": {"c%03d" % i: constraint("a%03d" % i, "a%03d" % (i + 1)) for i in range(49)}}
    bad_documents = failing_documents()
    data = module.convert_from_json(chained)
    bad_data = data[:len(data) // 2]
    run_mixed_calls(200, good, bad_documents, data, bad_data)
    before = resident_bytes()
    run_mixed_calls(2000, good, bad_documents, data, bad_data)
    growth = resident_bytes() - before
    assert growth < 2 * 1024 * 1024, "grew by %d bytes" % growth

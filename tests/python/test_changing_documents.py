"""Documents that change while convert_from_json reads them. A key's __eq__ runs Python code inside the
reader's look-ups; what it frees or changes gives a result or a TypeError/ValueError, never a crash."""
import os
import subprocess
import sys

import pytest

import _morvex_bullet_api as module
from documents import body, constraint

CHANGED_SIZE = "Dictionary changed size during iteration"


class Trap(str):
    """A dict key that collides with `shadowed`: a look-up of `shadowed` compares with it first when it was
    inserted before, and once the action is set the next comparison runs it."""

    def __new__(cls, shadowed):
        trap = super().__new__(cls, "~trap")
        trap.shadowed = shadowed
        trap.action = None
        return trap

    def __hash__(self):
        return hash(self.shadowed)

    def __eq__(self, other):
        action, self.action = self.action, None
        if action:
            action()
        return str.__eq__(self, other)


class Refusal(Exception):
    pass


def sphere_body(x=0.0):
    placed = body({"type": "sphere", "radius": 0.5})
    placed["transform"]["translation"][0] = x
    return placed


def plain_document():
    return {"bodies": {"crate": sphere_body(), "ball": sphere_body(2.0)},
            "constraints": {"hinge": constraint("crate", "ball"), "slider": constraint("ball", "crate")}}


def trapped(where, shadowed, action):
    """The plain document with a trap as the first key of the dict at `where`; the action gets the document."""
    document = plain_document()
    parent, name = document, where[-1]
    for element in where[:-1]:
        parent = parent[element]
    trap = Trap(shadowed)
    parent[name] = {trap: 0.0, **parent[name]}
    trap.action = lambda: action(document)
    return document


def clear_bodies(document):
    document["bodies"].clear()


def drop_bodies(document):
    del document["bodies"]


def clear_document(document):
    document.clear()


def clear_crate(document):
    document["bodies"]["crate"].clear()


def drop_crate_shape(document):
    del document["bodies"]["crate"]["shape"]


def add_body(document):
    document["bodies"]["late"] = sphere_body(4.0)


def clear_constraints(document):
    document["constraints"].clear()


def refuse(document):
    raise Refusal("no comparing today")


CASES = [
    # Freed: the body dict being read; its keys were all there when reading began.
    pytest.param(("bodies", "crate"), "type", clear_bodies, ValueError, "/bodies: " + CHANGED_SIZE,
                 id="clear-bodies"),
    # The bodies dict leaves the document, but the reader holds it: the scene as it was.
    pytest.param(("bodies", "crate"), "type", drop_bodies, None, None, id="drop-bodies"),
    pytest.param(("bodies", "crate"), "mass", clear_document, ValueError,
                 ": Required element 'constraints' not found", id="clear-document"),
    pytest.param(("bodies", "crate"), "type", clear_crate, ValueError,
                 "/bodies/crate: Required element 'type' not found", id="clear-body-under-look-up"),
    pytest.param(("bodies", "crate", "shape"), "radius", drop_crate_shape, None, None, id="drop-shape-under-look-up"),
    pytest.param(("bodies", "crate"), "friction", add_body, ValueError, "/bodies: " + CHANGED_SIZE, id="add-body"),
    pytest.param(("constraints", "hinge"), "transform", clear_constraints, ValueError, "/constraints: " + CHANGED_SIZE,
                 id="clear-constraints"),
    pytest.param(("constraints", "hinge", "transform"), "basis", clear_document, None, None,
                 id="clear-document-in-last-look-ups"),
    pytest.param(("bodies", "ball", "shape"), "type", refuse, Refusal, "no comparing today", id="eq-raises"),
]


@pytest.mark.parametrize("where, shadowed, action, exception, text", CASES)
def test_document_changed_by_a_key_comparison(where, shadowed, action, exception, text):
    document = trapped(where, shadowed, action)
    if exception is None:
        assert module.convert_from_json(document) == module.convert_from_json(plain_document())
        return
    with pytest.raises(Exception) as raised:
        module.convert_from_json(document)
    assert type(raised.value) is exception
    assert str(raised.value) == text


def test_reader_releases_what_it_held_for_a_container_the_document_dropped():
    document = trapped(("bodies", "crate"), "type", drop_bodies)
    bodies = document["bodies"]
    crate = bodies["crate"]
    before = sys.getrefcount(bodies), sys.getrefcount(crate)
    assert module.convert_from_json(document) == module.convert_from_json(plain_document())
    # Only the document's own reference to the bodies is gone.
    assert (sys.getrefcount(bodies), sys.getrefcount(crate)) == (before[0] - 1, before[1])


class ArmedHash(str):
    """A key whose __hash__ raises once armed, after it went into its dict."""
    armed = False

    def __hash__(self):
        if ArmedHash.armed:
            raise Refusal("no hashing today")
        return str.__hash__(self)

    def __eq__(self, other):
        return str.__eq__(self, other)


def test_key_whose_hash_raises_is_never_hashed():
    document = plain_document()
    document["bodies"]["crate"] = {ArmedHash("note"): 0.0, **document["bodies"]["crate"]}
    document["bodies"] = {ArmedHash("crate") if name == "crate" else name: entry
                          for name, entry in document["bodies"].items()}
    ArmedHash.armed = True
    try:
        assert module.convert_from_json(document) == module.convert_from_json(plain_document())
    finally:
        ArmedHash.armed = False


@pytest.mark.skipif(os.environ.get("PYTHONMALLOC") == "debug", reason="already under the debug allocator")
def test_changing_documents_under_the_debug_allocator():
    # The debug allocator fills freed memory, so a read of a freed object shows as a crash or a wrong result.
    environment = dict(os.environ, PYTHONMALLOC="debug")
    result = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", __file__],
                            env=environment, cwd=os.path.dirname(__file__), stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, universal_newlines=True)
    assert result.returncode == 0, result.stdout

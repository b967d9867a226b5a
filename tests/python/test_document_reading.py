"""Reading the scene document in convert_from_json: accepted values, and the exact exception of every fault."""
import sys

import pytest

import _morvex_bullet_api as module
from documents import body, constraint, limits, transform

DELETE = object()
PROBE_TEXT = "/constraints/~probe: Object of type dict expected, but got list"


def base_document():
    """A valid scene with every shape type; each case changes one or two paths of it."""
    vertices = [[float(x), float(y), float(z)] for x in (0, 1) for y in (0, 1) for z in (0, 1)]
    points = [[float(i), float(i % 3), float(i % 5)] for i in range(13)]
    return {
        "coordinate_system": ["right", "up", "backward"],
        "bodies": {
            "crate": body({"type": "box", "extents": [1.0, 2.0, 3.0]}, mass=2.0),
            "ground": body({"type": "mesh", "indices": [0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7], "vertices": vertices},
                           body_type="static", mass=0.0),
            "ball": body({"type": "sphere", "radius": 0.5}),
            "pole": body({"type": "cylinder", "transform": transform((0.0, 1.0, 0.0)), "axis": "x",
                          "radius": 0.25, "length": 3.0}, body_type="kinematic", mass=0.0),
            "pill": body({"type": "capsule", "axis": "z", "radius": 0.5, "length": 1.0}),
            "rock": body({"type": "hull", "points": points}),
        },
        "constraints": {"hinge": constraint("crate", "ball", linear=limits((1.0, 2.0, 3.0)),
                                         angular=limits((90.0, 0.0, 0.0)))},
    }


def element_of(container, element):
    return int(element) if isinstance(container, list) else element


def changed(*changes):
    """The base document with each (path, value) set; DELETE removes the key. Path elements are split at "/"."""
    document = base_document()
    for path, value in changes:
        *parents, last = path.split("/")
        container = document
        for element in parents:
            container = container[element_of(container, element)]
        if value is DELETE:
            del container[last]
        else:
            container[element_of(container, last)] = value
    return document


def assert_raises(document, exception, text):
    with pytest.raises(Exception) as raised:
        module.convert_from_json(document)
    assert type(raised.value) is exception
    assert str(raised.value) == text
    assert raised.value.__context__ is None
    assert raised.value.__cause__ is None


def assert_reads(document):
    """Reading gets through the whole document: a faulty constraint appended last is the fault reported."""
    document["constraints"]["~probe"] = []
    assert_raises(document, TypeError, PROBE_TEXT)


def reordered_crate(**faults):
    """Body crate with its keys inserted in reverse reading order, then the faults set."""
    crate = base_document()["bodies"]["crate"]
    crate = dict(reversed(list(crate.items())))
    crate.update(faults)
    return changed(("bodies/crate", crate))


class Dict(dict):
    pass


class List(list):
    pass


class Float(float):
    pass


class Int(int):
    pass


class Str(str):
    pass


def subclassed(value):
    """The document rebuilt from subclasses of dict, list, float, int and str, keys included."""
    if isinstance(value, dict):
        return Dict((Str(key), subclassed(item)) for key, item in value.items())
    if isinstance(value, list):
        return List(subclassed(item) for item in value)
    if isinstance(value, float):
        return Float(value)
    if isinstance(value, int):
        return Int(value)
    return Str(value)


# The examples of raised texts for a faulty document, one row each.
RAISED_TEXT_TABLE = [
    pytest.param([], TypeError, ": Object of type dict expected, but got list", id="document-list"),
    pytest.param(changed(("constraints", DELETE)), ValueError, ": Required element 'constraints' not found",
                 id="no-constraints"),
    pytest.param(changed(("coordinate_system", ["up", "left", "forward"])), ValueError,
                 "/coordinate_system/1: Unknown enum value 'left'", id="coordinate-left"),
    pytest.param(changed(("bodies", [])), TypeError, "/bodies: Object of type dict expected, but got list",
                 id="bodies-list"),
    pytest.param(changed(("bodies", {7: base_document()["bodies"]["crate"]})), TypeError,
                 "/bodies: Dictionaries with non-string keys are not supported", id="body-int-key"),
    pytest.param(changed(("bodies/crate/mass", DELETE)), ValueError, "/bodies/crate: Required element 'mass' not found",
                 id="no-mass"),
    pytest.param(changed(("bodies/crate/mass", 2)), TypeError,
                 "/bodies/crate/mass: Object of type float expected, but got int", id="int-mass"),
    pytest.param(changed(("bodies/crate", [])), TypeError, "/bodies/crate: Object of type dict expected, but got list",
                 id="body-list"),
    pytest.param(changed(("bodies/crate/transform/basis/2/0", 0)), TypeError,
                 "/bodies/crate/transform/basis/2/0: Object of type float expected, but got int", id="basis-int"),
    pytest.param(changed(("bodies/crate/shape/type", "cone")), ValueError,
                 "/bodies/crate/shape/type: Unknown enum value 'cone'", id="shape-cone"),
    pytest.param(changed(("bodies/crate/shape/transform", [])), TypeError,
                 "/bodies/crate/shape/transform: Object of type dict expected, but got list",
                 id="shape-transform-list"),
    pytest.param(changed(("bodies/ground/shape/vertices/7", [1.0, 2.0])), TypeError,
                 "/bodies/ground/shape/vertices/7: Expected list of exactly 3 floats", id="vertex-two"),
    pytest.param(changed(("bodies/ground/shape/indices/4", 1.0)), TypeError,
                 "/bodies/ground/shape/indices/4: Object of type int expected, but got float", id="index-float"),
    pytest.param(changed(("constraints/hinge/linear_limits/upper", [0.0, 0.0])), TypeError,
                 "/constraints/hinge/linear_limits/upper: Expected list of exactly 3 floats", id="upper-two"),
]


@pytest.mark.parametrize("document, exception, text", RAISED_TEXT_TABLE)
def test_raised_text_table(document, exception, text):
    assert_raises(document, exception, text)


@pytest.mark.parametrize("document, exception, text", [
    pytest.param(changed(("bodies/crate/mass", True)), TypeError,
                 "/bodies/crate/mass: Object of type float expected, but got bool", id="bool-mass"),
    pytest.param(changed(("bodies/crate/transform/translation", (0.0, 0.0, 0.0))), TypeError,
                 "/bodies/crate/transform/translation: Object of type list expected, but got tuple", id="tuple"),
    pytest.param(changed(("bodies/crate/shape/transform", None)), TypeError,
                 "/bodies/crate/shape/transform: Object of type dict expected, but got NoneType", id="none-transform"),
    pytest.param(changed(("bodies/pole/shape/axis", None)), TypeError,
                 "/bodies/pole/shape/axis: Object of type str expected, but got NoneType", id="none-axis"),
    pytest.param(changed(("coordinate_system", None)), TypeError,
                 "/coordinate_system: Object of type list expected, but got NoneType", id="none-coordinates"),
    pytest.param(changed(("constraints/hinge/body_a_name", b"crate")), TypeError,
                 "/constraints/hinge/body_a_name: Object of type str expected, but got bytes", id="bytes-name"),
    pytest.param(changed(("constraints", [])), TypeError, "/constraints: Object of type dict expected, but got list",
                 id="constraints-list"),
    pytest.param(changed(("constraints/hinge", "crate")), TypeError,
                 "/constraints/hinge: Object of type dict expected, but got str", id="constraint-str"),
    pytest.param(changed(("bodies/ball/shape/radius", 1)), TypeError,
                 "/bodies/ball/shape/radius: Object of type float expected, but got int", id="int-radius"),
    pytest.param(changed(("bodies/pill/shape/length", 1)), TypeError,
                 "/bodies/pill/shape/length: Object of type float expected, but got int", id="int-length"),
    pytest.param(changed(("constraints/hinge/angular_limits/lower/2", 0)), TypeError,
                 "/constraints/hinge/angular_limits/lower/2: Object of type float expected, but got int",
                 id="int-limit"),
    pytest.param(changed(("bodies/rock/shape/points/12/1", "1.0")), TypeError,
                 "/bodies/rock/shape/points/12/1: Object of type float expected, but got str", id="point-12"),
    pytest.param(changed(("bodies/rock/shape/points", {})), TypeError,
                 "/bodies/rock/shape/points: Object of type list expected, but got dict", id="points-dict"),
    pytest.param(changed(("bodies/ground/shape/indices", (0, 1, 2))), TypeError,
                 "/bodies/ground/shape/indices: Object of type list expected, but got tuple", id="indices-tuple"),
    pytest.param(changed(("bodies/ground/shape/indices/0", [0])), TypeError,
                 "/bodies/ground/shape/indices/0: Object of type int expected, but got list", id="index-list"),
    pytest.param(changed(("bodies/crate/transform/translation", [0.0, 0.0])), TypeError,
                 "/bodies/crate/transform/translation: Expected list of exactly 3 floats", id="triple-two"),
    pytest.param(changed(("bodies/crate/shape/extents", [1.0, 2.0, 3.0, 4.0])), TypeError,
                 "/bodies/crate/shape/extents: Expected list of exactly 3 floats", id="triple-four"),
    pytest.param(changed(("bodies/crate/transform/basis", [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0]])), TypeError,
                 "/bodies/crate/transform/basis: Expected list of exactly 3 floats", id="basis-two"),
    pytest.param(changed(("bodies/crate/transform/basis/1", [0.0, 1.0])), TypeError,
                 "/bodies/crate/transform/basis/1: Expected list of exactly 3 floats", id="basis-row-two"),
    pytest.param(changed(("bodies/crate/transform/basis/1/2", None)), TypeError,
                 "/bodies/crate/transform/basis/1/2: Object of type float expected, but got NoneType", id="basis-1-2"),
    pytest.param(changed(("coordinate_system", ["right", "up", "backward", "up"])), TypeError,
                 "/coordinate_system: Expected list of exactly 3 floats", id="coordinates-four"),
    pytest.param(changed(("coordinate_system/2", 3)), TypeError,
                 "/coordinate_system/2: Object of type str expected, but got int", id="coordinate-int"),
    pytest.param(changed(("bodies/crate/shape/type", "Box")), ValueError,
                 "/bodies/crate/shape/type: Unknown enum value 'Box'", id="case-sensitive"),
    pytest.param(changed(("bodies/crate/type", "static ")), ValueError,
                 "/bodies/crate/type: Unknown enum value 'static '", id="no-trimming"),
    pytest.param(changed(("bodies/pole/shape/axis", "Y")), ValueError,
                 "/bodies/pole/shape/axis: Unknown enum value 'Y'", id="axis-upper-case"),
    pytest.param(changed(("bodies/crate/shape/type", "none")), ValueError,
                 "/bodies/crate/shape/type: Unknown enum value 'none'", id="shape-none"),
    pytest.param(changed(("bodies/crate/shape/type", "")), ValueError,
                 "/bodies/crate/shape/type: Unknown enum value ''", id="shape-empty"),
    pytest.param(changed(("bodies", DELETE), ("constraints", DELETE)), ValueError,
                 ": Required element 'bodies' not found", id="no-bodies"),
    pytest.param({}, ValueError, ": Required element 'bodies' not found", id="empty-document"),
    pytest.param(changed(("bodies/crate/shape", DELETE)), ValueError,
                 "/bodies/crate: Required element 'shape' not found", id="no-shape"),
    pytest.param(changed(("bodies/crate/shape/type", DELETE)), ValueError,
                 "/bodies/crate/shape: Required element 'type' not found", id="no-shape-type"),
    pytest.param(changed(("bodies/crate/transform/basis", DELETE)), ValueError,
                 "/bodies/crate/transform: Required element 'basis' not found", id="no-basis"),
    pytest.param(changed(("bodies/ball/shape/radius", DELETE), ("bodies/ball/shape/extents", [1.0, 1.0, 1.0])),
                 ValueError, "/bodies/ball/shape: Required element 'radius' not found", id="sphere-no-radius"),
    pytest.param(changed(("bodies/pill/shape/length", DELETE)), ValueError,
                 "/bodies/pill/shape: Required element 'length' not found", id="capsule-no-length"),
    pytest.param(changed(("bodies/rock/shape/points", DELETE)), ValueError,
                 "/bodies/rock/shape: Required element 'points' not found", id="hull-no-points"),
    pytest.param(changed(("bodies/ground/shape/vertices", DELETE)), ValueError,
                 "/bodies/ground/shape: Required element 'vertices' not found", id="mesh-no-vertices"),
    pytest.param(changed(("constraints/hinge/angular_limits", DELETE)), ValueError,
                 "/constraints/hinge: Required element 'angular_limits' not found", id="no-angular-limits"),
    pytest.param(changed(("constraints/hinge/linear_limits/lower", DELETE)), ValueError,
                 "/constraints/hinge/linear_limits: Required element 'lower' not found", id="no-lower"),
    pytest.param(changed(("constraints", {"hinge": base_document()["constraints"]["hinge"], 7.5: {}})), TypeError,
                 "/constraints: Dictionaries with non-string keys are not supported", id="constraint-float-key"),
])
def test_faulty_value(document, exception, text):
    assert_raises(document, exception, text)


@pytest.mark.parametrize("document, exception, text", [
    pytest.param(changed(("bodies/crate/type", "rigid"), ("bodies/crate/mass", DELETE)), ValueError,
                 "/bodies/crate/type: Unknown enum value 'rigid'", id="type-before-mass"),
    pytest.param(reordered_crate(shape=[], mass=2), TypeError,
                 "/bodies/crate/mass: Object of type float expected, but got int", id="reading-order-not-dict-order"),
    pytest.param(changed(("coordinate_system", ["up"]), ("bodies", [])), TypeError,
                 "/coordinate_system: Expected list of exactly 3 floats", id="coordinates-before-bodies"),
    pytest.param(changed(("bodies/rock/mass", 1), ("constraints", [])), TypeError,
                 "/bodies/rock/mass: Object of type float expected, but got int", id="bodies-before-constraints"),
    pytest.param(changed(("coordinate_system/0", "left"), ("coordinate_system/2", "down")), ValueError,
                 "/coordinate_system/0: Unknown enum value 'left'", id="first-item"),
    pytest.param(changed(("bodies/crate/shape/transform", []), ("bodies/crate/shape/extents", [])), TypeError,
                 "/bodies/crate/shape/transform: Object of type dict expected, but got list",
                 id="shape-transform-before-extents"),
    pytest.param(changed(("bodies/ground/shape/indices/11", -1), ("bodies/ground/shape/vertices/0", [])), ValueError,
                 "/bodies/ground/shape/indices/11: Index out of range 0..4294967295", id="indices-before-vertices"),
    pytest.param(changed(("bodies/pole/shape/axis", "w"), ("bodies/pole/shape/radius", DELETE)), ValueError,
                 "/bodies/pole/shape/axis: Unknown enum value 'w'", id="axis-before-radius"),
    pytest.param(changed(("constraints/hinge/body_a_name", 1), ("constraints/hinge/transform", DELETE)), TypeError,
                 "/constraints/hinge/body_a_name: Object of type str expected, but got int",
                 id="body-a-before-transform"),
    pytest.param(changed(("bodies", {"b": dict(base_document()["bodies"]["crate"], mass=1),
                                     "a": dict(base_document()["bodies"]["crate"], mass=None)})), TypeError,
                 "/bodies/b/mass: Object of type float expected, but got int", id="first-body-in-dict-order"),
    pytest.param(changed(("bodies", {"crate": [], 7: {}})), TypeError,
                 "/bodies/crate: Object of type dict expected, but got list", id="entry-before-int-key"),
    pytest.param(changed(("bodies", {7: {}, "crate": []})), TypeError,
                 "/bodies: Dictionaries with non-string keys are not supported", id="int-key-before-entry"),
])
def test_first_fault_in_reading_order(document, exception, text):
    assert_raises(document, exception, text)


@pytest.mark.parametrize("document", [
    pytest.param(subclassed(base_document()), id="subclasses"),
    pytest.param(changed(("bodies/crate/mass", 1e39)), id="float-beyond-float32"),
    pytest.param(changed(("bodies/crate/friction", float("nan"))), id="nan"),
    pytest.param(changed(("bodies/ground/shape/indices", [True, False, True, 0, 4294967295])), id="bool-and-max-index"),
    pytest.param(changed(("bodies/rock/shape/points", [])), id="empty-hull"),
    pytest.param(changed(("bodies/ground/shape/indices", []), ("bodies/ground/shape/vertices", [])), id="empty-mesh"),
    pytest.param(changed(("bodies/pole/shape/axis", DELETE), ("bodies/pill/shape/axis", DELETE)), id="no-axis"),
    pytest.param(changed(("bodies/pole/shape/transform", DELETE)), id="no-shape-transform"),
    pytest.param(changed(("coordinate_system", DELETE)), id="no-coordinate-system"),
    pytest.param(changed(("bodies/crate/shape/radius", "junk"), ("bodies/ball/shape/axis", 5), ("$schema", 1),
                         ("bodies/crate/colour", None)), id="unknown-and-foreign-keys"),
    pytest.param(changed(("constraints/hinge/body_a_name", "nobody"), ("constraints/hinge/body_b_name", "")),
                 id="unknown-bodies"),
    pytest.param(changed(("bodies/crate/mass", -1.0), ("constraints/hinge/linear_limits/lower", [5.0, 5.0, 5.0])),
                 id="no-range-checks"),
    pytest.param(changed(("bodies/ground/shape/indices", [0, 1, 9])), id="index-beyond-vertices"),
])
def test_value_passes_reading(document):
    assert_reads(document)


@pytest.mark.parametrize("index", [-1, -2 ** 64, 2 ** 32, 2 ** 64 - 1, 2 ** 64, 2 ** 100, Int(-5)])
def test_index_out_of_range(index):
    assert_raises(changed(("bodies/ground/shape/indices/4", index)), ValueError,
                  "/bodies/ground/shape/indices/4: Index out of range 0..4294967295")


@pytest.mark.parametrize("path, value, text", [
    ("bodies/crate/type", "\ud800", "/bodies/crate/type: String is not valid UTF-8"),
    ("bodies/crate/shape/type", "box\udfff", "/bodies/crate/shape/type: String is not valid UTF-8"),
    ("bodies/pole/shape/axis", Str("\udc80"), "/bodies/pole/shape/axis: String is not valid UTF-8"),
    ("coordinate_system/2", "\ud800", "/coordinate_system/2: String is not valid UTF-8"),
    ("constraints/hinge/body_a_name", "crate\ud800", "/constraints/hinge/body_a_name: String is not valid UTF-8"),
    ("constraints/hinge/body_b_name", "\udfff", "/constraints/hinge/body_b_name: String is not valid UTF-8"),
])
def test_string_without_utf8_form(path, value, text):
    assert_raises(changed((path, value)), ValueError, text)


@pytest.mark.parametrize("collection", ["bodies", "constraints"])
def test_entry_key_without_utf8_form(collection):
    entries = base_document()[collection]
    entries["x\ud800"] = entries.pop(next(iter(entries)))
    assert_raises(changed((collection, entries)), ValueError, "/%s: String is not valid UTF-8" % collection)


def test_message_longer_than_4096_bytes_is_whole():
    name = "q" * 5000
    assert_raises(changed(("bodies/crate/type", name)), ValueError,
                  "/bodies/crate/type: Unknown enum value '%s'" % name)
    value = type("T" * 5000, (), {})()
    assert_raises(changed(("bodies/crate/mass", value)), TypeError,
                  "/bodies/crate/mass: Object of type float expected, but got %s" % ("T" * 5000))


@pytest.mark.parametrize("path, value, exception, text", [
    ("bodies/pole/shape/axis", "y\0", ValueError, "/bodies/pole/shape/axis: Unknown enum value 'y\0'"),
    ("bodies/crate/type", "dynamic\0static", ValueError, "/bodies/crate/type: Unknown enum value 'dynamic\0static'"),
    ("bodies/crate\0ignored", [], TypeError, "/bodies/crate: Object of type dict expected, but got list"),
])
def test_text_with_nul(path, value, exception, text):
    """Enum names are compared whole and quoted whole; entry names end at the NUL."""
    assert_raises(changed((path, value)), exception, text)


def tree_objects(value):
    """Every container, key and leaf of the document except ints, whose small values the interpreter shares."""
    found = [] if isinstance(value, int) else [value]
    if isinstance(value, dict):
        for key, item in value.items():
            found += tree_objects(key) + tree_objects(item)
    elif isinstance(value, list):
        for item in value:
            found += tree_objects(item)
    return found


@pytest.mark.parametrize("document", [row.values[0] for row in RAISED_TEXT_TABLE] + [
    changed(("bodies/ground/shape/indices/4", 2 ** 40)),
    changed(("constraints/hinge/body_b_name", "\udfff")),
    changed(("bodies", {"a\ud800": {}})),
    subclassed(base_document()),
    base_document(),
])
def test_reference_counts_unchanged(document):
    objects = tree_objects(document)
    before = [sys.getrefcount(value) for value in objects]
    try:
        module.convert_from_json(document)
    except (TypeError, ValueError):
        pass
    after = [sys.getrefcount(value) for value in objects]
    assert after == before


@pytest.mark.parametrize("document", [
    pytest.param(base_document(), id="base"),
    pytest.param({"bodies": {}, "constraints": {}}, id="minimal"),
    pytest.param(subclassed(base_document()), id="subclasses"),
    pytest.param(changed(("constraints/hinge/body_a_name", "crate\0ignored")), id="name-cut-at-nul"),
])
def test_valid_document_converts(document):
    assert type(module.convert_from_json(document)) is bytes


def twin_bodies(first, second):
    """Two bodies whose keys are one name up to the NUL: a valid static one and a dynamic one of zero mass."""
    entries = {"static": body({"type": "sphere", "radius": 1.0}, body_type="static", mass=0.0),
               "dynamic": body({"type": "sphere", "radius": 1.0}, mass=0.0)}
    return {"bodies": {"twin\0" + first: entries[first], "twin\0" + second: entries[second]}, "constraints": {}}


def test_first_of_two_names_cut_at_nul_stays():
    assert type(module.convert_from_json(twin_bodies("static", "dynamic"))) is bytes
    assert_raises(twin_bodies("dynamic", "static"), ValueError, "Rigid body twin is dynamic, but has zero mass")


@pytest.mark.parametrize("mass, text", [
    (1e39, "/bodies/floor/mass: not a finite number"), (-1e39, "/bodies/floor/mass: not a finite number"),
    (float("nan"), "/bodies/floor/mass: not a finite number"),
    (16777217.0, "Rigid body floor is static, but has non-zero mass 16777216.000000, mass")])
def test_float_narrowed_without_range_check(mass, text):
    """The static body's mass check prints the float32 the reader stored; a float beyond float32
    is stored as an infinity, which writing refuses."""
    document = {"bodies": {"floor": body({"type": "sphere", "radius": 1.0}, body_type="static", mass=mass)},
                "constraints": {}}
    assert_raises(document, ValueError, text)

"""JSON text to .bullet and back in the module, without the document, against the way through
the document: `load`'s reading of the text and the dict conversion, json_text's writing of
convert_to_json's document."""
import glob
import json
import os
import re
import struct

import pytest
from hypothesis import HealthCheck, given, settings

import _morvex_bullet_api as module
from morvex_bullet import _core
import morvex_bullet
import test_document_reading as dict_cases
from documents import body
from morvex_bullet import json_text
from morvex_bullet.document_files import document_from_text
from scene_files import EXAMPLES, SOURCE_DIR, fixture_names, fixture_path
from test_round_trip import scenes

CORPUS = sorted(glob.glob(os.path.join(SOURCE_DIR, "tests", "corpus", "*.bullet")))


def outcome(convert, argument):
    """What a conversion gives: its result, or the type and text of what it raised."""
    try:
        return convert(argument)
    except Exception as error:
        return type(error), str(error)


def through_the_document(text):
    return module.convert_from_json(document_from_text(text))


def through_the_module(text):
    converted = _core.convert_text_to_bullet(text)
    assert converted is not None, "the module's parser refused %r" % text[:200]
    return converted[0]


def assert_read_alike(text):
    expected = outcome(through_the_document, text)
    assert outcome(through_the_module, text) == expected
    assert outcome(through_the_module, text.encode()) == expected


def table_texts(test):
    """The JSON text of each document of a test's parametrize table that json.dumps writes."""
    for mark in test.pytestmark:
        for case in mark.args[1]:
            try:
                yield pytest.param(json.dumps(case.values[0]), id=case.id)
            except (TypeError, ValueError):
                pass


DICT_READER_TEXTS = [text for test in (dict_cases.test_raised_text_table, dict_cases.test_faulty_value,
                                       dict_cases.test_first_fault_in_reading_order,
                                       dict_cases.test_value_passes_reading, dict_cases.test_valid_document_converts)
                     for text in table_texts(test)]


@pytest.mark.parametrize("text", [case for case in DICT_READER_TEXTS if "NaN" not in case.values[0]])
def test_text_of_every_dict_reader_case_reads_alike(text):
    assert_read_alike(text)


def numbers_rewritten(text, pattern, replacement):
    rewritten = re.sub(pattern, replacement, text)
    assert rewritten != text
    return rewritten


def more_dict_reader_texts():
    """The texts of the dict reader's cases that are not tables of documents."""
    for index in (-1, -2 ** 63, 2 ** 32, 2 ** 64 - 1):
        yield pytest.param(json.dumps(dict_cases.changed(("bodies/ground/shape/indices/4", index))),
                           id="index-%d" % index)
    for first, second in (("static", "dynamic"), ("dynamic", "static")):
        yield pytest.param(json.dumps(dict_cases.twin_bodies(first, second)), id="twins-%s-first" % first)
    for mass in (1e39, -1e39, 16777217.0):
        floor = body({"type": "sphere", "radius": 1.0}, body_type="static", mass=mass)
        yield pytest.param(json.dumps({"bodies": {"floor": floor}, "constraints": {}}), id="static-mass-%r" % mass)
    for path, value, _, _ in dict_cases.test_text_with_nul.pytestmark[0].args[1]:
        yield pytest.param(json.dumps(dict_cases.changed((path, value))), id="nul-" + path)


@pytest.mark.parametrize("text", list(more_dict_reader_texts()))
def test_text_of_more_dict_reader_cases_reads_alike(text):
    assert_read_alike(text)


def base_text(**replacements):
    """The text of the dict cases' base document with pieces of the text replaced."""
    text = json.dumps(dict_cases.base_document())
    for old, new in replacements.values():
        assert old in text
        text = text.replace(old, new, 1)
    return text


# Texts whose values `load` types, and text forms a document has no other way to write.
@pytest.mark.parametrize("text", [
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": 2')), id="int-mass"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": -0')), id="int-minus-zero"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": -0.0')), id="float-minus-zero"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": 18446744073709551615')), id="uint64-mass"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": -9223372036854775808')), id="int64-min-mass"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": 2E-1')), id="exponent-mass"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": 1e39')), id="beyond-float32"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": 1.5e-400')), id="below-double"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": true')), id="bool-mass"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": null')), id="null-mass"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": "2"')), id="str-mass"),
    pytest.param(base_text(basis=('"basis": [[1.0, 0.0, 0.0]', '"basis": [[1, 0, 0]')), id="int-basis"),
    pytest.param(base_text(extents=("[1.0, 2.0, 3.0]", "[1, 2, 3]")), id="int-extents"),
    pytest.param(base_text(radius=('"radius": 0.5}', '"radius": 1}')), id="int-radius"),
    pytest.param(base_text(index=('"indices": [0, 1', '"indices": [0.0, 1e0')), id="whole-float-indices"),
    pytest.param(base_text(index=('"indices": [0, 1', '"indices": [-0.0, true')), id="minus-zero-and-true-index"),
    pytest.param(base_text(index=('"indices": [0, 1', '"indices": [0, 1.5')), id="half-index"),
    pytest.param(base_text(index=('"indices": [0, 1', '"indices": [0, 4294967296.0')), id="float-index-2-32"),
    pytest.param(base_text(index=('"indices": [0, 1', '"indices": [0, 4294967295.0')), id="float-index-max"),
    pytest.param(base_text(index=('"indices": [0, 1', '"indices": [0, 1e300')), id="float-index-1e300"),
    pytest.param(base_text(index=('"indices": [0, 1', '"indices": [0, -1.0')), id="float-index-negative"),
    pytest.param(base_text(index=('"indices": [0, 1', '"indices": [0, 18446744073709551615')), id="uint64-index"),
    pytest.param(base_text(index=('"indices": [0, 1', '"indices": [0, null')), id="null-index"),
    pytest.param(base_text(index=('"indices": [0, 1', '"indices": [0, false')), id="false-index"),
    pytest.param(numbers_rewritten(base_text(), r"(?<=[0-9])\.0\b", ""), id="every-whole-float-as-int"),
    pytest.param(numbers_rewritten(base_text(), r"(?<=[ \[])([0-9]+)(?=[,\]])", r"\1.0"), id="every-int-as-float"),
    pytest.param(numbers_rewritten(base_text(), r"(?<=[ \[])([0-9]+)(?=[,\]])", r"\1e0"), id="every-int-as-exponent"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": 1, "mass": 2.5')), id="duplicate-key-last-wins"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": [], "mass": 2.5')), id="duplicate-key-faulty-first"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": 2.5, "mass": []')), id="duplicate-key-faulty-last"),
    pytest.param(base_text(crate=('"crate": {', '"crate": [], "crate": {')), id="duplicate-body-last-wins"),
    pytest.param(base_text(crate=('"crate": {', '"ball": [], "crate": {')), id="duplicate-body-first-place"),
    pytest.param(base_text(hinge=('"hinge": {', '"hinge": 1, "hinge": {')), id="duplicate-constraint"),
    pytest.param(base_text(keys=('"mass"', '"m\\u0061ss"')), id="escaped-key"),
    pytest.param(base_text(name=('"crate": {', '"cr\\u00e4te\\ud83d\\ude00": {')), id="escaped-name"),
    pytest.param(base_text(name=('"crate": {', '"crate\\u0000ignored": {')), id="name-cut-at-nul"),
    pytest.param(base_text(type=('"type": "box"', '"type": "b\\u006fx"')), id="escaped-enum"),
    pytest.param(base_text(type=('"type": "box"', '"type": "box\\u0000"')), id="enum-with-nul"),
    pytest.param(base_text(name=('"body_a_name": "crate"', '"body_a_name": "cr\\u00e4te\\u0000x"')), id="body-name"),
    pytest.param(base_text(extra=('"bodies": {', '"colour": [[[[[[[[{"deep": null}]]]]]]]], "bodies": {')),
                 id="unread-nesting"),
    pytest.param(base_text(coordinates=('"coordinate_system": ["right", "up", "backward"]',
                                        '"coordinate_system": ["right", "up", "backward"], '
                                        '"coordinate_system": ["up", "right", "backward"]')), id="last-coordinates"),
    pytest.param('{"bodies": {}, "constraints": {}}', id="minimal"),
    pytest.param(' \t\r\n{"bodies": {}, "constraints": {}} \n', id="whitespace"),
    pytest.param('[]', id="list"),
    pytest.param('"text"', id="str"),
    pytest.param('null', id="null"),
    pytest.param('{"bodies": {"b": {"mass": 1}, "a": {"mass": null}}, "constraints": {}}', id="dict-order"),
    pytest.param('{"bodies": {"z": {}, "y": {}, "z": []}, "constraints": {}}', id="unordered-duplicates"),
])
def test_text_reads_alike(text):
    assert_read_alike(text)


# Texts the module's parser leaves to json.loads: the package reads them as `load` does.
@pytest.mark.parametrize("text", [
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": NaN')), id="nan"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": Infinity')), id="infinity"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": -Infinity')), id="minus-infinity"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": 1e400')), id="beyond-double"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": 123456789012345678901234567890')), id="big-int"),
    pytest.param(base_text(mass=('"mass": 2.0', '"mass": 1%s' % ("0" * 400))), id="int-beyond-double"),
    pytest.param(base_text(index=('"indices": [0, 1', '"indices": [0, 123456789012345678901234567890')),
                 id="big-int-index"),
    pytest.param(base_text(type=('"type": "box"', '"type": "\\ud800"')), id="lone-surrogate"),
    pytest.param(base_text(name=('"crate": {', '"x\\udfff": {')), id="lone-surrogate-name"),
    pytest.param(base_text(extra=('"bodies": {', '"deep": %s%s, "bodies": {' % ("[" * 1100, "]" * 1100))),
                 id="nesting-beyond-1024"),
    pytest.param('{"bodies": {}, "constraints": {}', id="cut-short"),
    pytest.param('{"bodies": {}, "constraints": {}} x', id="extra-data"),
    pytest.param('\ufeff{"bodies": {}, "constraints": {}}', id="byte-order-mark"),
    pytest.param('', id="empty"),
])
def test_text_the_parser_leaves_is_read_as_load_reads_it(text):
    assert _core.convert_text_to_bullet(text) is None
    assert outcome(morvex_bullet.to_bullet, text) == outcome(through_the_document, text)


def test_str_without_a_utf8_form_is_read_as_load_reads_it():
    text = base_text(type=('"type": "box"', '"type": "\ud800"'))
    assert _core.convert_text_to_bullet(text) is None
    assert outcome(morvex_bullet.to_bullet, text) == outcome(through_the_document, text)


def test_body_count_is_the_scenes():
    text = base_text(name=('"crate": {', '"crate": [], "crate": {'))
    assert _core.convert_text_to_bullet(text)[1] == 6


def texts_of_bullet_data():
    for path in EXAMPLES:
        with open(path) as source:
            yield pytest.param(through_the_document(source.read()), id=os.path.basename(path))
    for name in fixture_names("document"):
        with open(fixture_path(name), "rb") as source:
            yield pytest.param(source.read(), id=name)


def assert_written_alike(data, schema="physics-01", skip_unsupported=False):
    document, report = _core.convert_to_json_with_report(data, skip_unsupported, schema)
    for indent in (None, 0, 1, 2, 4):
        text, bodies, left_out = _core.convert_to_json_text(data, indent, skip_unsupported, schema)
        assert text == json_text.dumps(document, indent).encode("ascii")
        assert text == json_text.standard_dumps(document, indent).encode("ascii")
        assert (bodies, left_out) == (len(document["bodies"]), report)


@pytest.mark.parametrize("schema", ["physics-01", "physics-02"])
@pytest.mark.parametrize("data", texts_of_bullet_data())
def test_text_of_every_example_and_fixture_is_json_texts(data, schema):
    assert_written_alike(data, schema)


@pytest.mark.parametrize("schema", ["physics-01", "physics-02"])
@pytest.mark.parametrize("data", texts_of_bullet_data())
def test_text_of_every_example_and_fixture_reads_as_its_document(data, schema):
    for indent in (None, 2):
        assert_read_alike(_core.convert_to_json_text(data, indent, schema=schema)[0].decode("ascii"))


VERSION_FILES = sorted(glob.glob(os.path.join(SOURCE_DIR, "tests", "fixtures", "bullet-versions", "corpus", "*", "*",
                                              "*.bullet")))


@pytest.mark.parametrize("schema", ["physics-01", "physics-02"])
@pytest.mark.parametrize("path", [pytest.param(path, id=os.path.relpath(path, os.path.dirname(os.path.dirname(
    os.path.dirname(path))))) for path in VERSION_FILES])
def test_text_of_every_bullet_versions_file_is_json_texts(path, schema):
    """With skip_unsupported, as the files hold what physics-01 has no form for; files neither
    reads fail alike."""
    with open(path, "rb") as source:
        data = source.read()
    failure = outcome(lambda value: _core.convert_to_json_with_report(value, True, schema), data)
    if isinstance(failure[0], type):
        assert outcome(lambda value: _core.convert_to_json_text(value, 2, True, schema), data) == failure
    else:
        assert_written_alike(data, schema, skip_unsupported=True)


def test_text_of_many_megabytes_is_json_texts():
    """Long enough for the module to write it in several blocks."""
    hull = {"type": "hull", "points": [[i / 7.0, -i / 3.0, 0.1] for i in range(20)]}
    document = {"bodies": {"body%05d" % i: body(hull, mass=1.0 + i / 9.0) for i in range(8000)},
                "constraints": {}}
    data = module.convert_from_json(document)
    for indent in (None, 2):
        assert _core.convert_to_json_text(data, indent)[0] == json_text.dumps(
            module.convert_to_json(data), indent).encode("ascii")


@pytest.mark.parametrize("path", [pytest.param(path, id=os.path.basename(path)) for path in CORPUS]
                         + [pytest.param(fixture_path(name), id=name) for name in fixture_names("error")])
@pytest.mark.parametrize("schema", ["physics-01", "physics-02"])
def test_bullet_data_that_fails_fails_alike(path, schema):
    with open(path, "rb") as source:
        data = source.read()
    assert outcome(lambda value: _core.convert_to_json_text(value, schema=schema)[0], data) == outcome(
        lambda value: json_text.dumps(_core.convert_to_json_with_report(value, schema=schema)[0]).encode("ascii"),
        data)


@settings(max_examples=150, derandomize=True, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(scenes())
def test_generated_scenes_both_ways(document):
    data = module.convert_from_json(document)
    assert_written_alike(data)
    assert through_the_module(json_text.dumps(document)) == data
    assert through_the_module(_core.convert_to_json_text(data, 2)[0]) == module.convert_from_json(
        module.convert_to_json(data))


@pytest.mark.parametrize("name", [b"\xff", b"a\xc0\x80", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"ab\xe2\x82"])
def test_name_that_is_not_utf8_raises_what_convert_to_json_raises(name):
    """A constraint's name in the data is made one that Python's strict decoder refuses."""
    name = b"joint_" + name
    placeholder = "joint_" + "q" * (len(name) - 6)
    document = {"bodies": {"a": dict_cases.base_document()["bodies"]["ball"]},
                "constraints": {placeholder: dict_cases.base_document()["constraints"]["hinge"]}}
    document["constraints"][placeholder].update(body_a_name="a", body_b_name="a")
    data = module.convert_from_json(document)
    assert data.count(placeholder.encode()) == 1
    data = data.replace(placeholder.encode(), name)
    expected = outcome(module.convert_to_json, data)
    assert expected[0] is UnicodeDecodeError
    assert outcome(lambda value: _core.convert_to_json_text(value)[0], data) == expected


def test_text_functions_of_the_package():
    with open(EXAMPLES[0]) as source:
        text = source.read()
    data = morvex_bullet.to_bullet(text)
    assert data == morvex_bullet.to_bullet(text.encode()) == morvex_bullet.to_bullet(morvex_bullet.load(EXAMPLES[0]))
    assert morvex_bullet.to_bullet(data) is data
    assert morvex_bullet.to_json_text(data, indent=2) == json_text.dumps(morvex_bullet.to_json(data), 2)
    assert morvex_bullet.to_json_text(morvex_bullet.to_json(data)) == json_text.dumps(morvex_bullet.to_json(data))


# Doubles whose shortest text is hard to get right: subnormals and the edges of
# the normal range, the largest and smallest float, the switch to the exponent
# form at 1e16 and 1e-4, integers beyond 2^53, -0.0, and values whose shortest
# double text differs from their shortest float text.
HARD_DOUBLES = [
    5e-324, 1e-323, 2.225073858507201e-308, 2.2250738585072014e-308, 1.7976931348623157e+308,
    3.4028234663852886e+38, 3.4028235677973366e+38, 1.1754943508222875e-38, 1.401298464324817e-45,
    1e16, 9999999999999998.0, 1e16 + 2, 1e15, 999999999999999.9, 1e17, 1.2345678901234568e+17,
    2.0 ** 53, 2.0 ** 53 + 2, 2.0 ** 63, -0.0, 0.0001, 9.999999999999999e-05, 1e-05, 0.00012345,
    0.1, 0.10000000149011612, 1 / 3, 0.3333333432674408, 87499.125, 2.0 ** -21, 2.0 ** -60, 1e22, 1e23,
    -123.456, 5e-05, 4.9406564584124654e-322,
]
DOUBLE_FIXTURE = os.path.join(SOURCE_DIR, "tests", "fixtures", "bullet-versions", "corpus", "3.25", "double-64",
                              "supported.bullet")
# The world's gravity and each body's, and nothing else in the fixture, have these bytes.
FIXTURE_GRAVITY = struct.pack("<d", -9.8100004196167)


def package_form(value):
    """repr's text in the package's form: no padding zeros in the exponent."""
    return re.sub(r"e([+-])0*(\d)", r"e\1\2", repr(value))


@pytest.mark.parametrize("value", HARD_DOUBLES, ids=repr)
def test_doubles_are_written_as_repr_writes_them(value):
    with open(DOUBLE_FIXTURE, "rb") as source:
        data = source.read().replace(FIXTURE_GRAVITY, struct.pack("<d", value))
    document = _core.convert_to_json_with_report(data, False, "physics-02")[0]
    assert repr(document["world"]["gravity"][2]) == repr(value)
    text = _core.convert_to_json_text(data, None, False, "physics-02")[0].decode("ascii")
    assert '"world":{"gravity":[0.0,0.0,%s]' % package_form(value) in text
    assert_written_alike(data, "physics-02")

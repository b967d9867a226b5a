"""JSON text through ujson and through the standard library: the same text, the same values."""
import json
import math
import random
import struct

import pytest
import ujson

import _morvex_bullet_api as module
from morvex_bullet import json_text
from scene_files import EXAMPLES, fixture_names, fixture_path


def tricky_doubles():
    values = [0.0, -0.0, 1.0, 0.1, 1e-5, 1e-7, 1.5e-9, 1e-10, 1e16, 1e22, 1.7976931348623157e308, 5e-324,
              2.0 ** 60, 0.10000000149011612, -4.371138828673793e-08, 123456789.123, math.nan, math.inf, -math.inf]
    generator = random.Random(10)
    values += [struct.unpack("<d", struct.pack("<Q", generator.getrandbits(64)))[0] for _ in range(2000)]
    values += [generator.uniform(-1.0, 1.0) * 10.0 ** generator.randint(-12, 12) for _ in range(2000)]
    return values


TEXTS = ["plain", "", "a/b", "\u00e9\U0001F600", "\x7f", "\\u007f", "\\\x7f", "\x00\n\t\"\\", "name 1e-07, 2e-5]",
         '"1e-07"', "\u2028"]


def value(texts=TEXTS):
    return {"doubles": tricky_doubles(), "ints": [0, -1, 2 ** 32, 2 ** 64 + 1, -2 ** 70], "texts": texts,
            "nested": {"empty": {}, "list": [], "deep": [[{"true": True, "false": False, "null": None}]]},
            "name 1e-07, 2e-05]": 1e-07}


# Strings with escaped quotes, and without (the standard library's text is mended in two ways).
@pytest.mark.parametrize("texts", [TEXTS, [text for text in TEXTS if '"' not in text]])
@pytest.mark.parametrize("indent", [None, 0, 1, 4])
def test_both_libraries_write_the_same_text(indent, texts):
    assert json_text.standard_dumps(value(texts), indent) == ujson.dumps(
        value(texts), ensure_ascii=True, escape_forward_slashes=False, indent=indent or 0)
    assert json_text.dumps(value(texts), indent) == json_text.standard_dumps(value(texts), indent)


def test_the_text_is_ujsons_form():
    text = json_text.standard_dumps({"a": [1e-07, 1e-10, 1e+16, math.nan, -math.inf], "b": "x/\x7f\\u007f 1e-07"})
    assert text == '{"a":[1e-7,1e-10,1e+16,NaN,-Infinity],"b":"x/\x7f\\\\u007f 1e-07"}'
    quoted = json_text.standard_dumps({"\"q\" 1e-05": [1e-05]})
    assert quoted == '{"\\"q\\" 1e-05":[1e-5]}'


def same_values(a, b):
    """Equal, with doubles equal bit for bit (so -0.0 differs from 0.0); any NaN, whose sign and
    payload JSON's NaN does not carry, equals any NaN."""
    if isinstance(a, float) and math.isnan(a):
        return type(b) is float and math.isnan(b)
    if isinstance(a, float):
        return type(b) is float and struct.pack("<d", a) == struct.pack("<d", b)
    if isinstance(a, dict):
        return type(b) is dict and list(a) == list(b) and all(same_values(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return type(b) is list and len(a) == len(b) and all(same_values(x, y) for x, y in zip(a, b))
    return type(a) is type(b) and a == b


def test_every_value_reads_back_exactly_through_both_libraries():
    original = value()
    text = json_text.dumps(original)
    assert same_values(json.loads(text), original)
    assert same_values(ujson.loads(text), original)
    assert same_values(json_text.loads(text), original)


def documents():
    for path in EXAMPLES:
        with open(path) as source:
            yield json.load(source)
    for name in fixture_names("document"):
        with open(fixture_path(name), "rb") as source:
            yield module.convert_to_json(source.read())


def test_scene_documents_give_the_same_text_through_both_libraries():
    for document in documents():
        for indent in (None, 2):
            assert json_text.dumps(document, indent) == json_text.standard_dumps(document, indent)


@pytest.mark.parametrize("text, message", [
    ("", "Expecting value: line 1 column 1 (char 0)"),
    ('{"bodies": {}, }', "Expecting property name enclosed in double quotes: line 1 column 16 (char 15)"),
    ("[1] x", "Extra data: line 1 column 5 (char 4)"),
])
def test_text_that_is_not_json_gets_the_standard_librarys_message(text, message):
    with pytest.raises(json.JSONDecodeError) as raised:
        json_text.loads(text)
    assert str(raised.value) == message


def test_what_ujson_refuses_but_json_reads_is_read():
    assert json_text.loads('"\\ud800 lone"') == "\ud800 lone"


def test_reading_leaves_the_cycle_collector_as_it_found_it():
    import gc
    assert gc.isenabled()
    json_text.loads("[1]")
    with pytest.raises(json.JSONDecodeError):
        json_text.loads("[")
    assert gc.isenabled()
    gc.disable()
    try:
        json_text.loads("[1]")
        assert not gc.isenabled()
    finally:
        gc.enable()


def test_overlapping_reads_in_threads_keep_the_collector_off_until_the_last_ends():
    """Thread one starts, thread two starts, thread one ends, thread two ends."""
    import gc
    import threading
    from morvex_bullet.json_text import _collector_paused
    steps = [threading.Event() for _ in range(4)]
    seen = []

    def one():
        with _collector_paused():
            steps[0].set()
            steps[1].wait(10)
        steps[2].set()

    def two():
        steps[0].wait(10)
        with _collector_paused():
            steps[1].set()
            steps[2].wait(10)
            seen.append(gc.isenabled())
        steps[3].set()

    for was_enabled in (True, False):
        (gc.enable if was_enabled else gc.disable)()
        try:
            for step in steps:
                step.clear()
            seen.clear()
            threads = [threading.Thread(target=one), threading.Thread(target=two)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join(10)
            assert seen == [False] and steps[3].is_set()
            assert gc.isenabled() == was_enabled
        finally:
            gc.enable()

"""convert_to_json_with_report: the document, with what it leaves out of the data, and the choice to leave out
what it has no form for instead of failing."""
import pytest

import _morvex_bullet_api as module
from morvex_bullet import _core
from test_convert_to_json import fixture, UNPARSABLE

# Fixture, what the document leaves out of it when asked to, the bodies and constraints that remain.
LEFT_OUT = [
    ("hinge", {"constraints of other kinds": {"count": 1, "names": ["hinge"]}}, ["door", "frame"], []),
    ("six_dof_spring", {"constraints of other kinds": {"count": 1, "names": ["spring"]}}, ["arm", "base"],
     ["plain"]),
    ("compound_two_children", {"bodies with compounds of other than one shape": {"count": 1, "names": ["pair"]}},
     ["box"], []),
    ("compound_nested_two_children",
     {"bodies with compounds of other than one shape": {"count": 1, "names": ["wrapped_pair"]}}, ["box"], []),
    ("static_plane", {"bodies with shapes of other kinds": {"count": 1, "names": ["ground"]}}, ["box"], []),
    ("multi_sphere", {"bodies with shapes of other kinds": {"count": 1, "names": ["cluster"]}}, [], []),
]


@pytest.mark.parametrize("name, report, bodies, constraints", LEFT_OUT, ids=[case[0] for case in LEFT_OUT])
def test_unsupported_records_are_left_out_and_reported_when_asked(name, report, bodies, constraints):
    data = fixture(name)
    with pytest.raises(ValueError) as plain:
        module.convert_to_json(data)
    with pytest.raises(ValueError) as reported:
        _core.convert_to_json_with_report(data)
    # The package's reading names Bullet's class of a constraint of another kind; the converter's
    # own message stays as it has always been.
    assert str(reported.value).startswith(str(plain.value))
    document, left_out = _core.convert_to_json_with_report(data, skip_unsupported=True)
    assert left_out == report
    assert sorted(document["bodies"]) == bodies
    assert sorted(document["constraints"]) == constraints


def test_name_collisions_are_always_reported():
    data = fixture("duplicate_names")
    document, report = _core.convert_to_json_with_report(data)
    assert document == module.convert_to_json(data)
    assert report == {"bodies of a name used before": {"count": 1, "names": ["twin"]},
                      "constraints of a name used before": {"count": 1, "names": ["link"]}}


def test_a_file_the_document_holds_whole_has_an_empty_report():
    data = fixture("all_shapes")
    for skip in (False, True):
        document, report = _core.convert_to_json_with_report(data, skip_unsupported=skip)
        assert (document, report) == (module.convert_to_json(data), {})


def test_damaged_data_fails_whatever_is_skipped():
    with pytest.raises(ValueError) as raised:
        _core.convert_to_json_with_report(b"BULLETf-v324" + b"x" * 40, skip_unsupported=True)
    assert str(raised.value) == UNPARSABLE
    with pytest.raises(ValueError) as raised:
        _core.convert_to_json_with_report(fixture("six_dof_one_body"), skip_unsupported=True)
    assert str(raised.value) == "Constraint tether (#0) does not have body A specified"


@pytest.mark.parametrize("call, error", [
    (lambda: _core.convert_to_json_with_report(bytearray(b"x")), "Binary array (bytes) is expected, got bytearray"),
    (lambda: _core.convert_to_json_with_report(), "convert_to_json_with_report() missing required argument "
                                                   "'data' (pos 1)"),
    (lambda: _core.convert_to_json_with_report(b"", skip=True), "'skip' is an invalid keyword argument for "
                                                                 "convert_to_json_with_report()"),
], ids=["not bytes", "no data", "unknown keyword"])
def test_arguments(call, error):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == error

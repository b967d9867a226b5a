import re

import pytest

import _morvex_bullet_api as module


def test_module_doc_string():
    assert module.__doc__ == "Morvex's json<->bullet converter helper module"


def test_function_doc_strings():
    assert module.convert_to_json.__doc__ == "Convert bullet binary to json representation"
    assert module.convert_from_json.__doc__ == "Make bullet binary from json representation (must be valid)"


def test_module_holds_the_two_conversions_and_the_reading_with_a_report():
    public = sorted(name for name in dir(module) if not name.startswith("__"))
    assert public == ["convert_from_json", "convert_to_json", "convert_to_json_with_report"]


@pytest.mark.parametrize("function", [module.convert_from_json, module.convert_to_json])
@pytest.mark.parametrize("call, message", [
    (lambda f: f(), "takes exactly one argument (0 given)"),
    (lambda f: f(b"", b""), "takes exactly one argument (2 given)"),
    (lambda f: f(document=b""), "takes no keyword arguments"),
])
def test_interpreter_rejects_wrong_calls(function, call, message):
    with pytest.raises(TypeError) as raised:
        call(function)
    # Newer interpreters qualify the name with the module's.
    pattern = r"(_morvex_bullet_api\.)?%s\(\) %s" % (function.__name__, re.escape(message))
    assert re.fullmatch(pattern, str(raised.value))

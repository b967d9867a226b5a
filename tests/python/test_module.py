import ctypes
import re

import pytest

import _morvex_bullet_api as module
from morvex_bullet import _core


def test_module_doc_string():
    assert module.__doc__ == "Morvex's json<->bullet converter helper module"


def test_function_doc_strings():
    assert module.convert_to_json.__doc__ == "Convert bullet binary to json representation"
    assert module.convert_from_json.__doc__ == "Make bullet binary from json representation (must be valid)"


def test_module_holds_only_its_two_functions():
    assert [name for name in dir(module) if not name.startswith("__")] == ["convert_from_json", "convert_to_json"]


def test_the_packages_module_holds_the_other_conversions():
    public = sorted(name for name in dir(_core) if not name.startswith("__"))
    assert public == ["convert_from_gltf", "convert_text_to_bullet", "convert_to_gltf", "convert_to_json_text",
                      "convert_to_json_with_report"]
    assert _core.__name__ == "morvex_bullet._core"


def test_both_init_names_lead_to_one_function():
    library = ctypes.CDLL(module.__file__)
    assert ctypes.cast(library.PyInit__morvex_bullet_api, ctypes.c_void_p).value == \
        ctypes.cast(library.PyInit__morvex_bullet_api_d, ctypes.c_void_p).value


@pytest.mark.parametrize("function", [module.convert_from_json, module.convert_to_json, _core.convert_text_to_bullet])
@pytest.mark.parametrize("call, message", [
    (lambda f: f(), "takes exactly one argument (0 given)"),
    (lambda f: f(b"", b""), "takes exactly one argument (2 given)"),
    (lambda f: f(document=b""), "takes no keyword arguments"),
])
def test_interpreter_rejects_wrong_calls(function, call, message):
    with pytest.raises(TypeError) as raised:
        call(function)
    # Newer interpreters qualify the name with the module's.
    pattern = r"(%s\.)?%s\(\) %s" % (re.escape(function.__module__ or ""), function.__name__, re.escape(message))
    assert re.fullmatch(pattern, str(raised.value))


@pytest.mark.parametrize("call, message", [
    (lambda: _core.convert_to_json_text(), "convert_to_json_text() missing required argument 'data' (pos 1)"),
    (lambda: _core.convert_to_json_text(b"", None, 1, "physics-02", 2),
     "convert_to_json_text() takes at most 4 arguments (5 given)"),
    (lambda: _core.convert_to_json_text(b"", schema=2), "convert_to_json_text() argument 4 must be str, not int"),
    (lambda: _core.convert_to_json_text(b"", depth=1),
     "'depth' is an invalid keyword argument for convert_to_json_text()"),
    (lambda: _core.convert_to_json_text(b"", "2"), "indent must be None or an int, got str"),
    (lambda: _core.convert_to_json_text(b"", True), "indent must be None or an int, got bool"),
    (lambda: _core.convert_to_json_text("BULLET"), "Binary array (bytes) is expected, got str"),
    (lambda: _core.convert_text_to_bullet(bytearray(b"{}")), "JSON text (str or bytes) is expected, got bytearray"),
])
def test_wrong_calls_of_the_text_functions(call, message):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == message


@pytest.mark.parametrize("call, message", [
    (lambda: _core.convert_to_gltf(), "convert_to_gltf() missing required argument 'source' (pos 1)"),
    (lambda: _core.convert_to_gltf([]), ": Object of type dict expected, but got list"),
    (lambda: _core.convert_from_gltf("glTF"), "Binary array (bytes) is expected, got str"),
    (lambda: _core.convert_from_gltf(b"", ()), "buffers must be None or a list, got tuple"),
    (lambda: _core.convert_from_gltf(b"", [bytearray()]), "buffers[0] must be bytes or None, got bytearray"),
    (lambda: _core.convert_from_gltf(b"", None, False, None, False, 1),
     "convert_from_gltf() takes at most 5 arguments (6 given)"),
])
def test_wrong_calls_of_the_gltf_functions(call, message):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == message

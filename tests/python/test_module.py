import re

import pytest

import _morvex_bullet_api as module


def test_module_doc_string():
    assert module.__doc__ == "Morvex's json<->bullet converter helper module"


def test_function_doc_strings():
    assert module.convert_to_json.__doc__ == "Convert bullet binary to json representation"
    assert module.convert_from_json.__doc__ == "Make bullet binary from json representation (must be valid)"


def test_module_holds_only_its_functions():
    public = sorted(name for name in dir(module) if not name.startswith("__"))
    assert public == ["convert_from_gltf", "convert_from_json", "convert_text_to_bullet", "convert_to_gltf",
                      "convert_to_json", "convert_to_json_text", "convert_to_json_with_report"]


@pytest.mark.parametrize("function", [module.convert_from_json, module.convert_to_json, module.convert_text_to_bullet])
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


@pytest.mark.parametrize("call, message", [
    (lambda: module.convert_to_json_text(), "convert_to_json_text() missing required argument 'data' (pos 1)"),
    (lambda: module.convert_to_json_text(b"", None, 1, 2),
     "convert_to_json_text() takes at most 3 arguments (4 given)"),
    (lambda: module.convert_to_json_text(b"", depth=1),
     "'depth' is an invalid keyword argument for convert_to_json_text()"),
    (lambda: module.convert_to_json_text(b"", "2"), "indent must be None or an int, got str"),
    (lambda: module.convert_to_json_text(b"", True), "indent must be None or an int, got bool"),
    (lambda: module.convert_to_json_text("BULLET"), "Binary array (bytes) is expected, got str"),
    (lambda: module.convert_text_to_bullet(bytearray(b"{}")), "JSON text (str or bytes) is expected, got bytearray"),
])
def test_wrong_calls_of_the_text_functions(call, message):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == message


@pytest.mark.parametrize("call, message", [
    (lambda: module.convert_to_gltf(), "convert_to_gltf() missing required argument 'source' (pos 1)"),
    (lambda: module.convert_to_gltf([]), ": Object of type dict expected, but got list"),
    (lambda: module.convert_from_gltf("glTF"), "Binary array (bytes) is expected, got str"),
    (lambda: module.convert_from_gltf(b"", ()), "buffers must be None or a list, got tuple"),
    (lambda: module.convert_from_gltf(b"", [bytearray()]), "buffers[0] must be bytes or None, got bytearray"),
    (lambda: module.convert_from_gltf(b"", None, False, None, 1),
     "convert_from_gltf() takes at most 4 arguments (5 given)"),
])
def test_wrong_calls_of_the_gltf_functions(call, message):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == message

"""JSON text through ujson when it is installed, through the standard library otherwise.

Both give the same values and the same text. The text is ujson's: no spaces in the
one-line form, exponents without padding zeros (1e-7), DEL unescaped. The standard
library's text is brought to that form, so every double keeps its shortest
round-trip digits either way. NaN and infinities are written as NaN, Infinity and
-Infinity and read back; ints of any size stay exact.
"""
import json
import re
from typing import Any, Optional, Union

try:
    import ujson
except ImportError:
    ujson = None

# A string token, which is copied as it is, or the zero that Python pads a
# one-digit negative exponent with (1e-07), which is dropped.
_STRING_OR_PADDED_EXPONENT = re.compile(r'("[^"\\]*(?:\\.[^"\\]*)*")|(?<=[0-9])(e-)0(?=[0-9](?![0-9]))')
# Backslashes occur only inside strings, where escapes pair up from the left.
_ESCAPE = re.compile(r"\\(?:u007f|.)")


def loads(text: Union[str, bytes]) -> Any:
    """The value of a JSON text. Text that ujson refuses goes to the standard library,
    whose value or error message is then the outcome."""
    if ujson is not None:
        try:
            return ujson.loads(text)
        except ValueError:
            pass
    return json.loads(text)


def dumps(value: Any, indent: Optional[int] = None) -> str:
    """The JSON text of a value: one line, or `indent` spaces per level when it is above 0."""
    if ujson is not None:
        text: str = ujson.dumps(value, ensure_ascii=True, escape_forward_slashes=False, indent=indent or 0)
        return text
    return standard_dumps(value, indent)


def standard_dumps(value: Any, indent: Optional[int] = None) -> str:
    """The standard library's text in ujson's form."""
    if indent:
        text = json.dumps(value, indent=indent)
    else:
        text = json.dumps(value, separators=(",", ":"))
    text = _STRING_OR_PADDED_EXPONENT.sub(r"\1\2", text)
    if "\\u007f" in text:
        text = _ESCAPE.sub(lambda escape: "\x7f" if escape.group() == "\\u007f" else escape.group(), text)
    return text

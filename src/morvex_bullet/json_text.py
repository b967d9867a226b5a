"""JSON text written through ujson when it is installed, through the standard library
otherwise, and read through the standard library (and ujson, for text nested deeper than
the standard library reads).

Both give the same values and the same text. The text is ujson's: no spaces in the
one-line form, exponents without padding zeros (1e-7), DEL unescaped. The standard
library's text is brought to that form, so every double keeps its shortest
round-trip digits either way. NaN and infinities are written as NaN, Infinity and
-Infinity and read back; ints of any size stay exact.

ujson's reader writes through the null pointer when memory runs out; the standard
library's raises MemoryError. With the collector paused it parses the 32 MB text of
100,000 bodies in 0.30 to 0.34 s where ujson takes 0.25 to 0.30 s; with the collector's
pass over the new objects that follows, both take about 0.5 s
(benchmarks/json_text_speed.py). ujson's writer, four times as fast as the
standard library's, reports a block of memory it could not get as an OverflowError; the
text is then the standard library's.
"""
import contextlib
import gc
import json
import re
import threading
from typing import Any, Iterator, Optional, Union

try:
    import ujson
except ImportError:
    ujson = None

# The zero that Python pads a one-digit negative exponent with (1e-07).
_PADDING_ZERO = re.compile(r"(?<=[0-9]e-)0(?=[0-9](?![0-9]))")
# A string token, copied as it is, or the exponent before such a zero, which is dropped.
_STRING_OR_PADDED_EXPONENT = re.compile(r'("[^"\\]*(?:\\.[^"\\]*)*")|(?<=[0-9])(e-)0(?=[0-9](?![0-9]))')
# Text nested deeper than the standard library reads, without ujson.
TOO_DEEP_MESSAGE = "JSON text nested deeper than the reader goes"
# Backslashes occur only inside strings, where escapes pair up from the left.
_ESCAPE = re.compile(r"\\(?:u007f|.)")


def loads(text: Union[str, bytes]) -> Any:
    """The value of a JSON text. Text nested deeper than the standard library's recursion
    allows goes to ujson, when it is installed, which reads deeper; without it, such text is a
    ValueError, as other text the reader cannot take is."""
    with _collector_paused():
        try:
            return json.loads(text)
        except RecursionError:
            if ujson is None:
                raise ValueError(TOO_DEEP_MESSAGE) from None
            return ujson.loads(text)


@contextlib.contextmanager
def _collector_paused() -> Iterator[None]:
    """Parsing creates containers by the million, none in a cycle: the cycle collector, which
    runs again and again as they pile up, would take more than half of the time. The switch is
    the whole process's: threads parsing at once share one pause, the first in turns the
    collector off and the last out puts it back as the first found it."""
    global _pauses, _was_enabled
    with _pause_lock:
        if _pauses == 0:
            _was_enabled = gc.isenabled()
            gc.disable()
        _pauses += 1
    try:
        yield
    finally:
        with _pause_lock:
            _pauses -= 1
            if _pauses == 0 and _was_enabled:
                gc.enable()


_pause_lock = threading.Lock()
_pauses = 0
_was_enabled = True


def dumps(value: Any, indent: Optional[int] = None) -> str:
    """The JSON text of a value: one line, or `indent` spaces per level when it is above 0."""
    if ujson is not None:
        try:
            text: str = ujson.dumps(value, ensure_ascii=True, escape_forward_slashes=False, indent=indent or 0)
            return text
        except OverflowError:
            pass
    return standard_dumps(value, indent)


def standard_dumps(value: Any, indent: Optional[int] = None) -> str:
    """The standard library's text in ujson's form."""
    if indent:
        text = json.dumps(value, indent=indent)
    else:
        text = json.dumps(value, separators=(",", ":"))
    text = _without_padding_zeros(text)
    if "\\u007f" in text:
        text = _ESCAPE.sub(lambda escape: "\x7f" if escape.group() == "\\u007f" else escape.group(), text)
    return text


def _without_padding_zeros(text: str) -> str:
    """Drops the padding zeros of exponents outside strings. Without escaped quotes every
    other piece between quotes is outside a string, and those pieces are fixed in one pass;
    otherwise a scan over string tokens, three times slower, tells them apart."""
    if '\\"' in text:
        return _STRING_OR_PADDED_EXPONENT.sub(r"\1\2", text)
    pieces = text.split('"')
    # The text holds no NUL (strings escape it), so NUL can mark where the pieces were.
    pieces[0::2] = _PADDING_ZERO.sub("", "\0".join(pieces[0::2])).split("\0")
    return '"'.join(pieces)

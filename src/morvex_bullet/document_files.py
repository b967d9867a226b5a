"""Scene files: .bullet bytes or JSON text, told apart by their content when read and by
their suffix when written. Files are written whole or not at all."""
import contextlib
import os
import secrets
import stat
from typing import Any, Dict, Iterator, Optional, Tuple, Union

import _morvex_bullet_api

from . import json_text
from .schema import read_schema
from .number_types import Converter, number_converter

Document = Dict[str, Any]

# Every Bullet file starts with this tag (then "-" or "d" and the version).
BULLET_TAG = b"BULLET"

_typed_numbers: Optional[Converter] = None


def is_bullet(data: bytes) -> bool:
    return data.startswith(BULLET_TAG)


def document_from_text(text: Union[str, bytes]) -> Any:
    """The value of a JSON text, its numbers of the type their place in the document needs."""
    global _typed_numbers
    if _typed_numbers is None:
        _typed_numbers = number_converter(read_schema())
    return _typed_numbers(json_text.loads(text))


def document_from_data(data: bytes) -> Any:
    """The document in a file's contents: Bullet bytes are converted, anything else is JSON text."""
    if is_bullet(data):
        return _morvex_bullet_api.convert_to_json(data)
    return document_from_text(data)


def bullet_from_text(text: Union[str, bytes]) -> Tuple[bytes, int]:
    """The .bullet bytes of a JSON text and the scene's body count. The module reads the text
    without making the document; a text its parser does not take (NaN, Infinity, ints beyond
    64 bits and other texts only json.loads reads) goes the way of `load` and the document."""
    converted = _morvex_bullet_api.convert_text_to_bullet(text)
    if converted is not None:
        return converted
    document = document_from_text(text)
    return _morvex_bullet_api.convert_from_json(document), len(document["bodies"])


def json_file_of_bullet(data: bytes, indent: Optional[int] = None) -> Tuple[bytes, int]:
    """The JSON file of Bullet data, made without the document, and the scene's body count."""
    text, bodies = _morvex_bullet_api.convert_to_json_text(data, indent)
    return (text + "\n").encode("ascii"), bodies


def load(path: str) -> Any:
    """The scene document of a .bullet file or a JSON file, whatever its name."""
    with open(path, "rb") as source:
        return document_from_data(source.read())


def file_contents(value: Union[Document, str, bytes], path: str, indent: Optional[int] = None) -> bytes:
    """What `save` writes: Bullet bytes for a path ending in .bullet, JSON text for one ending
    in .json; for other suffixes bytes stay bytes and a document becomes JSON text. Bytes
    are Bullet data when they start with its tag and JSON text otherwise, as a str is."""
    suffix = os.path.splitext(path)[1].lower()
    as_bullet = suffix == ".bullet" or (suffix != ".json" and isinstance(value, bytes))
    if as_bullet:
        if isinstance(value, bytes) and is_bullet(value):
            return value
        if isinstance(value, (str, bytes)):
            return bullet_from_text(value)[0]
        return _morvex_bullet_api.convert_from_json(value)
    if isinstance(value, bytes) and is_bullet(value):
        return json_file_of_bullet(value, indent)[0]
    document = document_from_text(value) if isinstance(value, (str, bytes)) else value
    return json_file_contents(document, indent)


def json_file_contents(document: Document, indent: Optional[int] = None) -> bytes:
    return (json_text.dumps(document, indent) + "\n").encode("ascii")


def save(value: Union[Document, str, bytes], path: str, indent: Optional[int] = None) -> None:
    """Writes a document, JSON text or Bullet bytes to path, converting to what its suffix asks for,
    whole or not at all."""
    write_whole(path, file_contents(value, path, indent))


def write_whole(path: str, data: bytes) -> None:
    with replacing(path) as temporary:
        with open(temporary, "wb") as output:
            output.write(data)


@contextlib.contextmanager
def replacing(path: str, suffix: str = ".part") -> Iterator[str]:
    """A name for the body to write path's new contents to. For a regular file (or a new one)
    that is a temporary file beside it, renamed over it once the body has finished and removed
    when it fails, so no partly written file is ever left; the new file keeps an existing file's
    permissions. A link is followed to its target; a device or pipe is written directly."""
    target = os.path.realpath(path)
    try:
        existing: Optional[os.stat_result] = os.stat(target)
    except FileNotFoundError:
        existing = None
    if existing is not None and not stat.S_ISREG(existing.st_mode):
        yield target
        return
    temporary = _new_file_beside(target, suffix, existing)
    try:
        yield temporary
        os.replace(temporary, target)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def _new_file_beside(target: str, suffix: str, existing: Optional[os.stat_result]) -> str:
    """An empty file of a fresh name in target's directory, with existing's permissions or,
    for a new file, those the umask leaves of rw-rw-rw- (applied by the kernel)."""
    directory, name = os.path.split(target)
    while True:
        temporary = os.path.join(directory, ".%s.%s%s" % (name, secrets.token_hex(4), suffix))
        try:
            handle = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)
        except FileExistsError:
            continue
        try:
            if existing is not None:
                os.fchmod(handle, stat.S_IMODE(existing.st_mode))
        except BaseException:
            os.unlink(temporary)
            raise
        finally:
            os.close(handle)
        return temporary

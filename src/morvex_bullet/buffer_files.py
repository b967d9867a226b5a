"""The files a glTF JSON text's buffers name, read as untrusted input: only a relative path
that stays inside the asset's directory once `..` and symbolic links are resolved, only a
regular file, and no more of it than the buffer's byteLength. Every refusal is a ValueError
naming the buffer and its uri."""
import json
import os
import re
import stat
import urllib.parse
from typing import List, Optional

# A URI with a scheme ("file:", "http:", "C:"): letters, digits, "+", "-" or "." before the
# first colon, with no slash before it.
URI_SCHEME = re.compile(r"[A-Za-z][A-Za-z0-9+.-]*:")

# How much of a uri a message shows.
SHOWN_URI_LENGTH = 100

# What fstat tells of a file that is not a regular one.
FILE_KINDS = ((stat.S_ISDIR, "a directory"), (stat.S_ISFIFO, "a fifo"), (stat.S_ISSOCK, "a socket"),
              (stat.S_ISCHR, "a character device"), (stat.S_ISBLK, "a block device"))

DIRECTORY_FLAGS = os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC
# Without blocking, a fifo opens at once and is refused by fstat, where it would wait for a writer.
FILE_FLAGS = os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC


def is_byte_length(value: object) -> bool:
    return isinstance(value, int) and not isinstance(value, bool) and value >= 0


def buffer_files(buffers: object, directory: Optional[str]) -> List[Optional[bytes]]:
    """Per item of a glTF asset's buffers, the bytes of the file its uri names in directory (None
    for bytes alone, which have no directory), or None where the module reads the buffer itself: the
    GLB chunk and data: URIs. The files are read up to the first item the module refuses (not an
    object, a uri that is not a string, no whole byteLength), which it then names."""
    files: List[Optional[bytes]] = []
    if not isinstance(buffers, list):
        return files
    for index, buffer in enumerate(buffers):
        if not isinstance(buffer, dict) or not is_byte_length(buffer.get("byteLength")):
            break
        uri = buffer.get("uri")
        if uri is not None and not isinstance(uri, str):
            break
        if isinstance(uri, str) and not uri.startswith("data:"):
            files.append(buffer_file(index, uri, buffer["byteLength"], directory))
        else:
            files.append(None)
    return files


def buffer_file(index: int, uri: str, length: int, directory: Optional[str]) -> bytes:
    """The first length bytes of the file uri names inside directory."""
    path = relative_path(index, uri)
    if directory is None:
        raise refusal(index, uri, "names a file, and glTF data read without its file's path has no "
                                  "directory to find it in")
    base = os.path.realpath(directory)
    target = os.path.realpath(os.path.join(base, path))
    if os.path.commonpath([base, target]) != base:
        raise refusal(index, uri, "leaves the asset's directory")
    try:
        return contents(index, uri, open_beneath(base, os.path.relpath(target, base)), length)
    except FileNotFoundError:
        raise refusal(index, uri, "names no file in the asset's directory") from None
    except OSError as error:
        raise refusal(index, uri, "cannot be read: %s" % (error.strerror or error)) from None


def relative_path(index: int, uri: str) -> str:
    """The file name of a uri that is a relative reference: its path, without query or fragment,
    percent-decoded."""
    if URI_SCHEME.match(uri):
        raise refusal(index, uri, "is a URI of scheme '%s', where only data: URIs and relative paths are read"
                      % uri.split(":", 1)[0])
    path = urllib.parse.unquote(re.split(r"[?#]", uri, maxsplit=1)[0])
    if not path:
        raise refusal(index, uri, "names no file")
    if "\0" in path:
        raise refusal(index, uri, "holds a NUL character, which no file name does")
    try:
        os.fsencode(path)
    except UnicodeEncodeError:
        raise refusal(index, uri, "holds a lone surrogate, which no file name does") from None
    if os.path.isabs(path):
        raise refusal(index, uri, "is an absolute path, where a buffer's file must be in the asset's directory")
    return path


def open_beneath(base: str, relative: str) -> int:
    """A descriptor of the file at relative, a path without links or `..` (realpath's), opened from
    base one component at a time without following links: a link put in its way since
    realpath resolved it fails the opening instead of leading outside."""
    handle = os.open(base, DIRECTORY_FLAGS)
    try:
        parts = relative.split(os.sep)
        for part in parts[:-1]:
            inner = os.open(part, DIRECTORY_FLAGS, dir_fd=handle)
            os.close(handle)
            handle = inner
        return os.open(parts[-1], FILE_FLAGS, dir_fd=handle)
    finally:
        os.close(handle)


def contents(index: int, uri: str, handle: int, length: int) -> bytes:
    """The first length bytes of the file open at handle, which must be a regular file that long;
    closes it. Nothing is read of a file too short, whose byteLength may ask for any amount."""
    status = os.fstat(handle)
    if not stat.S_ISREG(status.st_mode) or status.st_size < length:
        os.close(handle)
        raise refusal(index, uri, unfit(status, length))
    with os.fdopen(handle, "rb") as source:
        data = source.read(length)
    if len(data) < length:  # cut since fstat
        raise refusal(index, uri, shorter(len(data), length))
    return data


def unfit(status: os.stat_result, length: int) -> str:
    if stat.S_ISREG(status.st_mode):
        return shorter(status.st_size, length)
    kind = next((kind for is_kind, kind in FILE_KINDS if is_kind(status.st_mode)), "a special file")
    return "names %s, not a regular file" % kind


def shorter(size: int, length: int) -> str:
    return "names a file of %d bytes, shorter than the buffer's byteLength of %d" % (size, length)


def refusal(index: int, uri: str, what: str) -> ValueError:
    # One line, and text any stream can write: control characters and lone surrogates escaped.
    shown = json.dumps(uri, ensure_ascii=False)[1:-1].encode("utf-8", "backslashreplace").decode("utf-8")
    if len(shown) > SHOWN_URI_LENGTH:
        shown = shown[:SHOWN_URI_LENGTH - 3] + "..."
    return ValueError("Buffer #%d: uri '%s' %s" % (index, shown, what))

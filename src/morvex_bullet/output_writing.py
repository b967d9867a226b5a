"""Standard output written whole or reported failed. sys.stdout cannot be trusted with it: under
python3 -u (or PYTHONUNBUFFERED) its binary layer is the raw file, whose write() may take only
part of the bytes (a nearly full disk, a non-blocking pipe) and says so in its count alone, which
print() ignores; when standard output was closed at start, sys.stdout is None and print() writes
nowhere without a word."""
import errno
import os
import select
import sys
from typing import TextIO

# How messages name standard output.
STDOUT_NAME = "<stdout>"


def write_all(descriptor: int, data: bytes) -> None:
    """Writes all of data to descriptor, as many writes as it takes; raises OSError when one
    fails. A non-blocking descriptor (a pipe another program made so) is waited on when full."""
    remaining = memoryview(data)
    while remaining:
        try:
            written = os.write(descriptor, remaining)
        except BlockingIOError:
            select.select([], [descriptor], [])
            continue
        remaining = remaining[written:]


def write_standard_output(*parts: bytes) -> None:
    """Writes the parts one after another to standard output, after anything sys.stdout still
    holds."""
    stream = _standard_output()
    stream.flush()
    for part in parts:
        write_all(stream.fileno(), part)


def write_standard_text(text: str) -> None:
    """Writes text to standard output in the encoding print() would use."""
    stream = _standard_output()
    write_standard_output(text.encode(stream.encoding, stream.errors or "strict"))


def _standard_output() -> TextIO:
    """sys.stdout, or the error of writing to a closed descriptor when it is None."""
    if sys.stdout is None:
        raise OSError(errno.EBADF, os.strerror(errno.EBADF))
    return sys.stdout

"""The command line's messages on standard error, and the end of its standard streams, when
either may be closed or its reader gone (`... 2>&1 | head -1`): a message that cannot be written
is dropped, never stopping the files still to convert, and the run then exits with 1."""
import os
import sys

_lost = False


def say(line: str) -> None:
    """Prints the line on standard error; when that fails, the stream goes to /dev/null and the
    loss is remembered."""
    global _lost
    if sys.stderr is None:
        _lost = True
        return
    try:
        print(line, file=sys.stderr, flush=True)
    except OSError:
        _lost = True
        _silence(sys.stderr)


def messages_lost() -> bool:
    return _lost


def settled() -> bool:
    """Flushes standard output and error; whether all that was written to them reached them. A
    stream that fails is sent to /dev/null, so that the interpreter's own flush at exit finds
    nothing to complain about."""
    whole = not _lost
    for stream in (sys.stdout, sys.stderr):
        if stream is None:
            continue
        try:
            stream.flush()
        except OSError:
            whole = False
            _silence(stream)
    return whole


def _silence(stream) -> None:  # type: ignore[no-untyped-def]
    """Sends the stream's descriptor, and so what its buffer still holds, to /dev/null."""
    try:
        descriptor = stream.fileno()
    except (OSError, ValueError):
        return
    null = os.open(os.devnull, os.O_WRONLY)
    try:
        os.dup2(null, descriptor)
    finally:
        os.close(null)

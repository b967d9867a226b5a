"""Converting many files, each on its own, through any concurrent.futures.Executor."""
import concurrent.futures
import json
import os
import sys
import threading
from typing import Any, Iterable, Iterator, List, NamedTuple, Optional, Sequence, Set, Tuple

import _morvex_bullet_api

from . import _core
from .document_files import (Contents, bullet_from_text, document_and_report, is_bullet,
                             json_file_contents, json_file_of_bullet, write_whole)
from .check_reasons import check_reason
from .gltf_files import asset_directory, gltf_document_and_report, is_gltf
from .left_out import Report
from .schema import PHYSICS_01, PHYSICS_02, checked_schema_name
from .output_writing import STDOUT_NAME, write_standard_output

SUFFIXES = {"bullet": ".bullet", "json": ".json", "gltf": ".glb"}

# What reading, converting or writing one file may raise: the module's TypeError and
# ValueError (SystemError for an unexpected failure inside it), JSON errors, files.
FILE_ERRORS = (OSError, ValueError, TypeError, RuntimeError, SystemError, MemoryError)


class Outcome(NamedTuple):
    """What became of one file: the output written, or the error that stopped it, and what the
    document left out of Bullet data or a glTF input ({kind: {"count": n, "names": [...]}},
    empty for none), the lines of the warnings of a JSON input converted to Bullet data, and
    whether skip_unsupported would have left out what the error names."""
    source: str
    output: Optional[str]
    error: Optional[str]
    bodies: int
    left_out: Report = {}
    warnings: Tuple[str, ...] = ()
    # The error is of content that skip_unsupported leaves out.
    skippable: bool = False
    # Why the check refused Bullet data.
    note: Optional[str] = None


def convert_file(source: str, output: str, to: str, indent: Optional[int] = None,
                 skip_unsupported: bool = False, allow_empty: bool = False, strict: bool = False,
                 schema: str = PHYSICS_02) -> Outcome:
    """Converts one file to "bullet", "json" or "gltf" (GLB, or glTF JSON text for an output
    ending in .gltf) and writes the result whole to output (a path, or "-" for standard output);
    reads standard input when source is "-". An output that is the source file itself, under any
    name, is refused. glTF inputs read their .bin files beside them; skip_unsupported leaves out
    what the document has no form for; a glTF input without physics fails unless allow_empty.
    strict: a file with warnings fails, unwritten. schema is that of JSON made of Bullet data."""
    if is_same_file(source, output):
        return Outcome(source, None, "the output is the input itself", 0)
    data = b""
    directory = asset_directory(source)
    found: Sequence[str] = ()
    try:
        data = read_source(source)
        if is_gltf(data):
            contents, bodies, left_out = converted_gltf(data, to, indent, skip_unsupported, directory, output,
                                                        allow_empty)
        elif to == "bullet":
            contents, bodies, found = bullet_of_text(data)
            left_out = {}
        else:
            contents, bodies, left_out = converted(data, to, indent, skip_unsupported,
                                                   gltf_binary=not output.lower().endswith(".gltf"), schema=schema)
    except FILE_ERRORS as error:
        skippable = isinstance(error, ValueError) and not skip_unsupported and to != "bullet" and \
            converts_leaving_out(data, directory, schema)
        return Outcome(source, None, error_message(error), 0, skippable=skippable, note=check_reason(error))
    if strict and found:
        return Outcome(source, None, "%d %s (--strict)" % (len(found), plural(len(found), "warning")), 0,
                       warnings=tuple(found))
    try:
        _write(output, contents)
    except OSError as error:
        return Outcome(source, None, "cannot write %s: %s" % (_output_name(output), error_message(error)), 0)
    return Outcome(source, output, None, bodies, left_out, tuple(found))


def converts_leaving_out(data: bytes, directory: Optional[str], schema: str) -> bool:
    """Whether Bullet data (read in the schema named) or glTF that gives no document gives one
    once what it has no form for is left out (a failure after the reading, such as glTF's
    refusal of a number, is not mended so)."""
    if not is_bullet(data) and not is_gltf(data):
        return False
    return not reads(data, False, directory, schema) and reads(data, True, directory, schema)


def reads(data: bytes, skip_unsupported: bool, directory: Optional[str], schema: str) -> bool:
    try:
        document_and_report(data, skip_unsupported, directory, schema=schema)
    except FILE_ERRORS:
        return False
    return True


def content_kind(data: bytes) -> str:
    """What a file that is neither Bullet data nor glTF holds, as messages name it."""
    if not data:
        return "an empty file"
    if data.lstrip()[:1] in (b"{", b"["):
        return "JSON text"
    return "data of another kind"


def plural(count: int, noun: str, nouns: str = "") -> str:
    """The noun as a count of it takes it: "file" for 1, "files" (or nouns) for others."""
    return noun if count == 1 else nouns or noun + "s"


def bullet_of_text(data: bytes) -> Tuple[Contents, int, Sequence[str]]:
    """The .bullet file of a JSON input, its body count and its warnings."""
    if is_bullet(data):
        raise ValueError("expected JSON text, got Bullet data")
    contents, bodies, found = bullet_from_text(data)
    return (contents,), bodies, found


def converted(data: bytes, to: str, indent: Optional[int] = None, skip_unsupported: bool = False,
              gltf_binary: bool = True, schema: str = PHYSICS_02) -> Tuple[Contents, int, Report]:
    """The .json or glTF file's contents for an input file's contents, the scene's body count and
    what the document left out, made without the document (but for glTF)."""
    if to == "gltf":
        document, left_out = document_and_report(data, skip_unsupported, schema=schema)
        return (_core.convert_to_gltf(document, gltf_binary),), len(document["bodies"]), left_out
    if not is_bullet(data):
        raise ValueError("expected Bullet data, got %s" % content_kind(data))
    return json_file_of_bullet(data, indent, skip_unsupported, schema)


def converted_gltf(data: bytes, to: str, indent: Optional[int], skip_unsupported: bool, directory: Optional[str],
                   output: str, allow_empty: bool) -> Tuple[Contents, int, Report]:
    """The output file's contents for a glTF input, through its document, its body count and
    what the document left out."""
    document, left_out = gltf_document_and_report(data, skip_unsupported, directory, allow_empty=allow_empty)
    contents: Contents
    if to == "bullet":
        contents = (_morvex_bullet_api.convert_from_json(document),)
    elif to == "json":
        contents = json_file_contents(document, indent)
    else:
        contents = (_core.convert_to_gltf(document, not output.lower().endswith(".gltf")),)
    return contents, len(document["bodies"]), left_out


def error_message(error: BaseException) -> str:
    if isinstance(error, OSError) and error.strerror:
        return error.strerror
    if isinstance(error, MemoryError):
        return "out of memory"
    if isinstance(error, json.JSONDecodeError):
        return "not JSON text (line %d, column %d): %s" % (error.lineno, error.colno, error.msg)
    text = str(error)
    # The module puts the JSON path of the faulty value first, empty for the document itself.
    return text[2:] if text.startswith(": ") else text


def is_same_file(source: str, output: str) -> bool:
    """Whether output names source's file, through links too."""
    if source == "-" or output == "-":
        return False
    try:
        return os.path.samefile(source, output)
    except OSError:
        return False


def output_path(source: str, out_dir: str, to: str) -> str:
    stem = os.path.splitext(os.path.basename(source))[0]
    return os.path.join(out_dir, stem + SUFFIXES[to])


def outcomes(jobs: Sequence[Tuple[str, str]], to: str, executor: concurrent.futures.Executor,
             indent: Optional[int] = None, limit: Optional[int] = None,
             stop: Optional[threading.Event] = None, skip_unsupported: bool = False,
             allow_empty: bool = False, strict: bool = False, schema: str = PHYSICS_02) -> Iterator[Outcome]:
    """The outcome of each (source, output) job, in order, as soon as it and those before it
    are done. Two inputs that would write the same output: the later one fails unconverted.
    With a limit, at most that many conversions are handed to the executor and not yet done,
    so none waits in its queue. Once stop is set no more are handed over: the outcomes end with
    those already started."""
    planned = _without_repeated_outputs(jobs)
    started: List[Any] = []
    running: Set[concurrent.futures.Future] = set()

    def start_more() -> None:
        running.difference_update([future for future in running if future.done()])
        while len(started) < len(planned) and not (stop is not None and stop.is_set()) and \
                (limit is None or len(running) < limit):
            item = planned[len(started)]
            if not isinstance(item, Outcome):
                source, output = item
                try:
                    future = executor.submit(convert_file, source, output, to, indent, skip_unsupported, allow_empty,
                                             strict, schema)
                except Exception as error:
                    item = unfinished(source, error)
                else:
                    running.add(future)
                    item = (source, future)
            started.append(item)

    index = 0
    while True:
        start_more()
        if index == len(started):
            return
        item = started[index]
        index += 1
        if isinstance(item, Outcome):
            yield item
            continue
        source, future = item
        while not future.done():
            concurrent.futures.wait(running, return_when=concurrent.futures.FIRST_COMPLETED)
            start_more()
        try:
            yield future.result()
        except Exception as error:
            yield unfinished(source, error)


def _without_repeated_outputs(jobs: Sequence[Tuple[str, str]]) -> List[Any]:
    """The jobs, each one whose output an earlier one writes replaced by its failed Outcome."""
    planned: List[Any] = []
    outputs = set()
    for source, output in jobs:
        if output in outputs:
            planned.append(Outcome(source, None, "same output %s as an earlier file" % output, 0))
            continue
        outputs.add(output)
        planned.append((source, output))
    return planned


def unfinished(source: str, error: Exception) -> Outcome:
    """The outcome of a file whose conversion the executor did not carry out, such as one
    whose worker died (a broken process pool, dask's KilledWorker)."""
    return Outcome(source, None, "conversion did not finish: %s" % (error_message(error) or type(error).__name__), 0)


def local_pool(workers: int) -> concurrent.futures.Executor:
    """A pool of this machine for files converted `workers` at a time: threads, as a file's
    whole conversion, JSON text included, runs without the interpreter lock. A
    ProcessPoolExecutor given to convert_files keeps each worker apart instead."""
    return concurrent.futures.ThreadPoolExecutor(max_workers=workers)


def convert_files(paths: Iterable[str], out_dir: str, to: str = "bullet",
                  executor: Optional[concurrent.futures.Executor] = None,
                  skip_unsupported: bool = False, allow_empty: bool = False,
                  schema: str = PHYSICS_02) -> List[Outcome]:
    """Converts each file to "bullet" (from JSON text or glTF), "json" (from Bullet data or glTF)
    or "gltf" (from either), writing out_dir/<stem>.bullet, .json or .glb (out_dir is made if
    missing), and returns each file's Outcome
    in the order given. A failing file never stops the others. Without an executor the files go
    to a pool of threads on this machine; any concurrent.futures.Executor works, such as a
    process pool or a dask.distributed Client's get_executor(). Each Outcome carries what the
    document left out of Bullet data; skip_unsupported, allow_empty and schema as for
    convert_file."""
    if to not in SUFFIXES:
        raise ValueError("to must be 'bullet', 'json' or 'gltf', not %r" % (to,))
    checked_schema_name(schema)
    if isinstance(paths, str):
        raise TypeError("paths must be a list of paths, not one path as a str")
    os.makedirs(out_dir, exist_ok=True)
    jobs = [(source, output_path(source, out_dir, to)) for source in paths]
    if executor is not None:
        return list(outcomes(jobs, to, executor, skip_unsupported=skip_unsupported, allow_empty=allow_empty,
                             schema=schema))
    # Its workers ignore Ctrl-C: with no more files handed over than they convert at once, the
    # KeyboardInterrupt reaches the caller once the files started are done.
    workers = os.cpu_count() or 1
    with local_pool(workers) as pool:
        return list(outcomes(jobs, to, pool, limit=workers, skip_unsupported=skip_unsupported,
                             allow_empty=allow_empty, schema=schema))


# How messages name standard input.
STDIN_NAME = "<stdin>"


def shown_name(path: str) -> str:
    """A path as messages name it: standard input's "-" as <stdin>."""
    return STDIN_NAME if path == "-" else path


def read_source(source: str) -> bytes:
    """A file's contents; standard input's for "-"."""
    if source == "-":
        return sys.stdin.buffer.read()
    with open(source, "rb") as stream:
        return stream.read()


def _write(output: str, contents: Contents) -> None:
    if output == "-":
        write_standard_output(*contents)
    else:
        write_whole(output, *contents)


def _output_name(output: str) -> str:
    return STDOUT_NAME if output == "-" else output

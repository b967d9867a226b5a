"""Checking scene documents, one file or many.

The converter reads a document in one fast walk and the schema says what that walk accepts, so a
document the converter takes is valid without the schema's own walk, which costs many times the
conversion. The schema's full report runs only for a document the converter refuses: it lists
every fault where the converter names the first it meets. The converter's message is kept when it
names a fault the schema does not see (a constraint naming a missing body, a mesh on a moving body).
"""
import concurrent.futures
import copy
import signal
from typing import Any, Iterator, List, NamedTuple, Optional, Sequence

import _morvex_bullet_api

from .batch import FILE_ERRORS, error_message, read_source, shown_name
from .check_reasons import check_reason
from .document_files import document_from_data, typed_numbers
from .findings import Findings, bounded, finding_line
from .gltf_files import asset_directory
from .schema import PHYSICS_02, schema_errors, schema_name_of, shared_schema, shortened
from .doubtful_values import doubtful_value_lines, scene_doubt_lines
from .unknown_keys import unknown_key_lines

# The converter's messages about a body or constraint it cannot build name the entry but give
# no path: (the entries' key in the document, how the messages begin).
ENTRY_KINDS = (("bodies", "Rigid body"), ("constraints", "Constraint"))



class FileReport(NamedTuple):
    """A file's errors and warnings, each kind cut to its first LINES_SHOWN lines and a count of
    the rest, and its number of bodies."""
    source: str
    errors: List[str]
    warnings: List[str]
    bodies: int


def check(document: Any) -> Findings:
    """The document's errors, those `document_errors` gives, and its warnings."""
    return Findings(document_errors(document), document_warnings(document))


def document_errors(document: Any, schema_report: bool = False) -> List[str]:
    """The document's faults, each once: the schema's, then the converter's when it names another
    place or one the schema cannot judge. Numbers are judged as JSON means them: 2 is a float where
    the document holds one. schema_report: the schema's walk even for a document the converter
    takes."""
    if _refusal(document) is None and not schema_report and not _booleans_among_mesh_indices(document):
        return []
    typed = _typed_copy(document)
    found = schema_errors(typed, shared_schema(schema_name_of(typed)))
    lines = [finding_line(path, message) for path, message in found]
    refusal = _refusal(typed)
    if refusal is not None and not any(str(refusal).startswith(path + ": ") for path, _ in found):
        lines.append(shortened(_located(error_message(refusal), typed)))
    return lines


def document_warnings(document: Any) -> List[str]:
    """Keys the document's schema does not know, with the closest known one, then doubtful
    values."""
    return unknown_key_lines(document) + doubtful_value_lines(document) + scene_doubt_lines(document)


def validation_pool(workers: int) -> concurrent.futures.Executor:
    """A pool of this machine for files checked `workers` at a time: processes, as the checks
    are Python that holds the interpreter lock. Ctrl-C at a terminal reaches every process of
    the group; the workers ignore it, so the process that started them decides."""
    if workers == 1:
        return concurrent.futures.ThreadPoolExecutor(max_workers=1)
    return concurrent.futures.ProcessPoolExecutor(max_workers=workers, initializer=_ignore_interrupts)


def _ignore_interrupts() -> None:
    signal.signal(signal.SIGINT, signal.SIG_IGN)


def validate_file(path: str, schema_report: bool = False, schema: str = PHYSICS_02) -> FileReport:
    """The report of one file of JSON text or Bullet data (which is converted first, to the
    schema named); "-" is standard input."""
    try:
        document = document_from_data(read_source(path), asset_directory(path), schema)
    except FILE_ERRORS as error:
        reason = check_reason(error)
        notes = [] if reason is None else ["note: " + reason]
        return FileReport(shown_name(path), [error_message(error)] + notes, [], 0)
    bodies = document.get("bodies") if isinstance(document, dict) else None
    return FileReport(shown_name(path), bounded(document_errors(document, schema_report), "errors"),
                      bounded(document_warnings(document), "warnings"),
                      len(bodies) if isinstance(bodies, dict) else 0)


def validate_files(paths: Sequence[str], executor: concurrent.futures.Executor,
                   schema_report: bool = False) -> Iterator[FileReport]:
    """Each file's report, in order, as soon as it and those before it are done. ImportError,
    jsonschema missing, is raised: it concerns every file."""
    pending: List[Any] = []
    for path in paths:
        try:
            pending.append((path, executor.submit(validate_file, path, schema_report)))
        except Exception as error:
            pending.append((path, error))
    for path, job in pending:
        if isinstance(job, Exception):
            yield _unfinished(path, job)
            continue
        try:
            report = job.result()
        except ImportError:
            raise
        except Exception as error:
            report = _unfinished(path, error)
        yield report


def _unfinished(path: str, error: Exception) -> FileReport:
    """The report of a file whose check the executor did not carry out (a dead worker)."""
    return FileReport(path, ["validation did not finish: %s" % (error_message(error) or type(error).__name__)], [], 0)


def _refusal(document: Any) -> Optional[Exception]:
    try:
        _morvex_bullet_api.convert_from_json(document)
    except FILE_ERRORS as error:
        return error
    return None


def _booleans_among_mesh_indices(document: Any) -> bool:
    """Whether a mesh has True or False among its indices: the converter reads them as 1 and 0,
    and only the schema, for JSON, refuses them."""
    bodies = document.get("bodies") if isinstance(document, dict) else None
    for body in bodies.values() if isinstance(bodies, dict) else ():
        shape = body.get("shape") if isinstance(body, dict) else None
        indices = shape.get("indices") if isinstance(shape, dict) and shape.get("type") == "mesh" else None
        if isinstance(indices, list) and bool in map(type, indices):
            return True
    return False


def _typed_copy(document: Any) -> Any:
    """A copy of the document with its numbers typed as load types JSON's; the document itself
    when it is nested too deeply to copy (the schema says so then)."""
    try:
        return typed_numbers(copy.deepcopy(document))
    except RecursionError:
        return document


def _located(message: str, document: Any) -> str:
    """The converter's message, after the path of the body or constraint it names when it has no
    path of its own. Names may hold spaces: the longest name the message begins with is meant."""
    for group, kind in ENTRY_KINDS:
        entries = document.get(group) if isinstance(document, dict) else None
        if not isinstance(entries, dict):
            continue
        if "" in entries and message.startswith(kind + " with an empty name"):
            return finding_line("/%s/" % group, message)
        names = [name for name in entries if isinstance(name, str) and name
                 and message.startswith(("%s %s " % (kind, name), "%s %s:" % (kind, name)))]
        if names:
            return finding_line("/%s/%s" % (group, max(names, key=len)), message)
    return message

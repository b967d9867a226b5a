"""Scene files: .bullet bytes or JSON text, told apart by their content when read and by
their suffix when written. Files are written whole or not at all."""
import contextlib
import copy
import gc
import errno
import os
import secrets
import stat
from typing import Any, BinaryIO, Callable, Dict, Iterator, List, Optional, Tuple, Union

import _morvex_bullet_api

from . import _core, json_text
from .gltf_files import asset_directory, gltf_document_and_report, document_from_gltf, is_gltf
from .left_out import Report, warn_left_out
from .schema import PHYSICS_02, checked_schema_name, schema_name_of, shared_schema
from .number_types import Converter, number_converter
from .check_reasons import noting_reasons
from .doubtful_values import scene_doubt_lines
from .findings import finding_line, warn_of
from .unknown_keys import PHYSICS_02_KEY, unknown_key_line, unknown_key_lines

Document = Dict[str, Any]

# A file's contents as the parts written one after another: a JSON text and its final newline
# are not joined, which would copy the text.
Contents = Tuple[bytes, ...]

# Every Bullet file starts with this tag (then "-" or "d" and the version).
BULLET_TAG = b"BULLET"

# What save writes glTF to: GLB, or one JSON text with its buffer inside.
GLTF_SUFFIXES = (".glb", ".gltf")

# Where a process's open files have names that linkat can follow.
PROCESS_DESCRIPTORS = "/proc/self/fd"

# How much of the target's name, in characters, its temporary file's name repeats.
TEMPORARY_NAME_PREFIX = 24

_typed_numbers: Dict[str, Converter] = {}


def is_bullet(data: bytes) -> bool:
    return data.startswith(BULLET_TAG)


def document_from_text(text: Union[str, bytes]) -> Any:
    """The value of a JSON text, its numbers of the type their place in the document needs."""
    return typed_numbers(json_text.loads(text))


def typed_numbers(value: Any) -> Any:
    """The value, changed in place, its numbers of the type their place in the document needs:
    floats for whole numbers at float positions, ints for whole floats among mesh indices, as the
    schema its "$schema" names places them."""
    name = schema_name_of(value)
    if name not in _typed_numbers:
        _typed_numbers[name] = number_converter(shared_schema(name))
    return _typed_numbers[name](value)


def document_from_data(data: bytes, directory: Optional[str] = None, schema: str = PHYSICS_02) -> Any:
    """The document in a file's contents: Bullet bytes and glTF (whose .bin files are in
    directory; with None, glTF's buffers must be in the data) are converted, anything else is
    JSON text. Bullet data is read in the schema named."""
    return document_and_report(data, directory=directory, schema=schema)[0]


def document_and_report(data: bytes, skip_unsupported: bool = False, directory: Optional[str] = None,
                        max_document_size: Optional[int] = None, allow_empty: bool = False,
                        schema: str = PHYSICS_02) -> Tuple[Any, Report]:
    """The document in a file's contents and what it leaves out of Bullet data or glTF (whose
    document may take max_document_size bytes, as for from_gltf); Bullet data is read in the
    schema named."""
    if is_bullet(data):
        return _core.convert_to_json_with_report(data, skip_unsupported, schema)
    if is_gltf(data):
        return gltf_document_and_report(data, skip_unsupported, directory, max_document_size, allow_empty)
    return document_from_text(data), {}


def with_typed_numbers(convert: Callable[[Document], Any], document: Document) -> Any:
    """convert(document), or when the module refuses a number's type (an int where a float goes,
    as json.load gives it), convert of a copy whose numbers have the types JSON text would give
    them: the common path costs nothing."""
    try:
        return convert(document)
    except TypeError:
        typed = typed_numbers(copy.deepcopy(document))
    return convert(typed)


def bullet_from_text(text: Union[str, bytes]) -> Tuple[bytes, int, List[str]]:
    """The .bullet bytes of a JSON text, the scene's body count and the lines of its warnings:
    keys no schema knows, then doubtful values. The module reads the text without making the
    document; a text its parser does not take (NaN, Infinity, ints beyond 64 bits and other texts
    only json.loads reads) goes the way of `load` and the document."""
    converted = _core.convert_text_to_bullet(text)
    if converted is not None:
        data, bodies, unknown_keys, doubts = converted
        return data, bodies, [unknown_key_line(path, key, known) if known is not None else
                              finding_line(path, PHYSICS_02_KEY) for path, key, known in unknown_keys] + doubts
    document = document_from_text(text)
    data = _morvex_bullet_api.convert_from_json(document)
    return data, len(document["bodies"]), conversion_warnings(document)


def conversion_warnings(document: Document) -> List[str]:
    """What the core warns of when it converts the document's JSON text. The walks make a small
    object per value they pass, which would set the collector walking the whole document again
    and again: it is paused meanwhile, as the module pauses it making a document."""
    collecting = gc.isenabled()
    gc.disable()
    try:
        return unknown_key_lines(document) + scene_doubt_lines(document)
    finally:
        if collecting:
            gc.enable()


def json_file_of_bullet(data: bytes, indent: Optional[int] = None, skip_unsupported: bool = False,
                        schema: str = PHYSICS_02) -> Tuple[Contents, int, Report]:
    """The JSON file of Bullet data, the scene's body count and what the document leaves out,
    made without the document."""
    text, bodies, report = _core.convert_to_json_text(data, indent, skip_unsupported, checked_schema_name(schema))
    return (text, b"\n"), bodies, report


def load(path: str, skip_unsupported: bool = False, max_document_size: Optional[int] = None,
         allow_empty: bool = False, schema: str = PHYSICS_02) -> Any:
    """The scene document of a .bullet file, a glTF file (GLB, or glTF JSON and the .bin files
    beside it) or a JSON file, whatever its name; Bullet data is read in the schema named
    (physics-02, the whole world in the file's order, or physics-01). What the document leaves
    out of Bullet data or glTF (soft bodies, multibodies, names used twice...) is said in one
    LeftOutWarning; with skip_unsupported, bodies and constraints it has no form for are left out
    too, instead of failing. The document of a glTF file may take max_document_size bytes, as
    for from_gltf; a glTF file without physics raises ValueError unless allow_empty. Of JSON
    text, each key no schema knows is said in a DocumentWarning."""
    with noting_reasons():
        with open(path, "rb") as source:
            data = source.read()
        document, report = document_and_report(data, skip_unsupported, asset_directory(path), max_document_size,
                                               allow_empty, schema)
        warn_left_out(report, stacklevel=2)
        if not is_bullet(data) and not is_gltf(data):
            warn_of(unknown_key_lines(document), stacklevel=2)
        return document


def gltf_of(value: Union[Document, str, bytes], binary: bool = True, schema: str = PHYSICS_02) -> bytes:
    """GLB data (or with binary False glTF JSON text) of a document, its JSON text, Bullet data
    (read in the schema named) or glTF."""
    source: Union[Document, bytes]
    if isinstance(value, bytes) and is_bullet(value):
        source = value
    elif isinstance(value, bytes) and is_gltf(value):
        source = document_from_gltf(value, stacklevel=2)
    elif isinstance(value, (str, bytes)):
        source = document_from_text(value)
    else:
        return with_typed_numbers(lambda document: _core.convert_to_gltf(document, binary), value)
    result: bytes = _core.convert_to_gltf(source, binary, schema)
    return result


def file_contents(value: Union[Document, str, bytes], path: str, indent: Optional[int] = None) -> Contents:
    """What `save` writes: Bullet bytes for a path ending in .bullet, JSON text for one ending
    in .json, GLB for .glb and glTF JSON text for .gltf; for other suffixes bytes stay bytes and a document becomes JSON text. Bytes
    are Bullet data when they start with its tag and JSON text otherwise, as a str is."""
    suffix = os.path.splitext(path)[1].lower()
    if suffix in GLTF_SUFFIXES:
        return (gltf_of(value, suffix == ".glb"),)
    if isinstance(value, bytes) and is_gltf(value):
        value = document_from_gltf(value, stacklevel=3)
    as_bullet = suffix == ".bullet" or (suffix != ".json" and isinstance(value, bytes))
    if as_bullet:
        if isinstance(value, bytes) and is_bullet(value):
            return (value,)
        if isinstance(value, (str, bytes)):
            return (bullet_from_text(value)[0],)
        return (with_typed_numbers(_morvex_bullet_api.convert_from_json, value),)
    if isinstance(value, bytes) and is_bullet(value):
        return json_file_of_bullet(value, indent)[0]
    document = document_from_text(value) if isinstance(value, (str, bytes)) else value
    return json_file_contents(document, indent)


def json_file_contents(document: Document, indent: Optional[int] = None) -> Contents:
    return json_text.dumps(document, indent).encode("ascii"), b"\n"


def save(value: Union[Document, str, bytes], path: str, indent: Optional[int] = None) -> None:
    """Writes a document, JSON text or Bullet bytes to path, converting to what its suffix asks for,
    whole or not at all."""
    with noting_reasons():
        write_whole(path, *file_contents(value, path, indent))


def write_whole(path: str, *parts: bytes) -> None:
    """Writes the parts one after another as path's new contents, whole or not at all."""
    with replacing(path) as output:
        for part in parts:
            output.write(part)


@contextlib.contextmanager
def replacing(path: str) -> Iterator[BinaryIO]:
    """A stream for path's new contents. For a regular file (or a new one) that is a new file in
    its directory, which takes path's name once the body has finished and never when it fails, so
    no partly written file is ever seen; the file reaches the disk before it takes the name and the
    name after, so a crash of the machine leaves the old file or the new one. The new file keeps an
    existing file's permissions. A link is followed to its target; a device or pipe is written
    directly."""
    target = os.path.realpath(path)
    try:
        existing: Optional[os.stat_result] = os.stat(target)
    except FileNotFoundError:
        existing = None
    if existing is not None and not stat.S_ISREG(existing.st_mode):
        with open(target, "wb") as direct:
            yield direct
        return
    directory, name = os.path.split(target)
    # Names relative to the directory: a temporary name must not make a path too long that fits.
    place = os.open(directory, os.O_PATH | os.O_DIRECTORY)
    try:
        with _replacing_in(place, name, existing) as output:
            yield output
    finally:
        os.close(place)


@contextlib.contextmanager
def _replacing_in(place: int, name: str, existing: Optional[os.stat_result]) -> Iterator[BinaryIO]:
    temporary, output = _new_file(place, name, existing)
    try:
        with output:
            yield output
            output.flush()
            os.fsync(output.fileno())
            if temporary is None:
                temporary = _linked_name(output.fileno(), place, name)
            os.replace(temporary, name, src_dir_fd=place, dst_dir_fd=place)
    except BaseException:
        if temporary is not None:
            with contextlib.suppress(FileNotFoundError):
                os.unlink(temporary, dir_fd=place)
        raise
    _sync_directory(place)


def _new_file(place: int, name: str, existing: Optional[os.stat_result]) -> Tuple[Optional[str], BinaryIO]:
    """An empty file in the directory open at place, open for writing, and its name: None for a
    file without one, which a killed process leaves nothing of. It has existing's permissions or,
    for a new file, those the umask leaves of rw-rw-rw- (applied by the kernel)."""
    temporary = None
    handle = _unnamed_file(place)
    if handle is None:
        temporary, handle = _named_file(place, name)
    try:
        if existing is not None:
            os.fchmod(handle, stat.S_IMODE(existing.st_mode))
        return temporary, open(handle, "wb")
    except BaseException:
        os.close(handle)
        if temporary is not None:
            os.unlink(temporary, dir_fd=place)
        raise


def _unnamed_file(place: int) -> Optional[int]:
    """A file of the file system of the directory open at place that has no name yet (O_TMPFILE),
    or None where the file system or the kernel has no such files, or no /proc to name one through."""
    if not hasattr(os, "O_TMPFILE") or not os.path.isdir(PROCESS_DESCRIPTORS):
        return None
    try:
        return os.open(".", os.O_TMPFILE | os.O_WRONLY, 0o666, dir_fd=place)
    except OSError as error:
        if error.errno in (errno.EOPNOTSUPP, errno.EISDIR, errno.EINVAL):
            return None
        raise


def _named_file(place: int, name: str) -> Tuple[str, int]:
    while True:
        temporary = _temporary_name(name)
        try:
            return temporary, os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666, dir_fd=place)
        except FileExistsError:
            continue


def _linked_name(handle: int, place: int, name: str) -> str:
    """Gives the unnamed file open at handle a fresh temporary name beside name: linkat cannot
    replace a file, rename can. The link goes through /proc, which any user may do, where linking
    the descriptor itself (AT_EMPTY_PATH) needs a capability."""
    descriptors = os.open(PROCESS_DESCRIPTORS, os.O_PATH | os.O_DIRECTORY)
    try:
        while True:
            temporary = _temporary_name(name)
            try:
                os.link(str(handle), temporary, src_dir_fd=descriptors, dst_dir_fd=place)
                return temporary
            except FileExistsError:
                continue
    finally:
        os.close(descriptors)


def _temporary_name(name: str) -> str:
    """A fresh hidden name that names the file called name, short whatever name's length: a name
    the file system takes must not fail for its temporary name."""
    return ".%s.%s.part" % (name[:TEMPORARY_NAME_PREFIX], secrets.token_hex(4))


def _sync_directory(place: int) -> None:
    """Writes the entries of the directory open at place to the disk. A directory its user may
    not read cannot be opened to be synced; the file is in place all the same."""
    try:
        handle = os.open(".", os.O_RDONLY | os.O_DIRECTORY, dir_fd=place)
    except PermissionError:
        return
    try:
        os.fsync(handle)
    finally:
        os.close(handle)

"""glTF 2.0 files with the physics extensions: GLB data and glTF JSON text, told from the
document's JSON text and from Bullet data by content, and the .bin files a .gltf names."""
import os
import struct
from typing import Any, Dict, Optional, Tuple

from . import _core, json_text
from .buffer_files import buffer_files
from .left_out import Report, warn_left_out

GLB_MAGIC = b"glTF"
GLB_HEADER = struct.Struct("<4sII")
CHUNK_HEADER = struct.Struct("<II")
JSON_CHUNK = 0x4E4F534A


def is_glb(data: bytes) -> bool:
    return data[:4] == GLB_MAGIC


def gltf_json(data: bytes) -> Optional[Dict[str, Any]]:
    """The JSON object of GLB data or of glTF JSON text; None for anything else."""
    if is_glb(data):
        if len(data) < GLB_HEADER.size + CHUNK_HEADER.size:
            return None
        length, kind = CHUNK_HEADER.unpack_from(data, GLB_HEADER.size)
        start = GLB_HEADER.size + CHUNK_HEADER.size
        data = data[start:start + length] if kind == JSON_CHUNK else b""
    elif not data.lstrip()[:1] == b"{" or b'"asset"' not in data:
        return None
    try:
        value = json_text.loads(data)
    except (ValueError, RecursionError):
        return None
    return value if is_gltf_object(value) else None


def is_gltf_object(value: Any) -> bool:
    """glTF's own structure: an "asset" object with a "version" string, and no "bodies", which
    make a scene document (where "asset" may be any other key)."""
    asset = value.get("asset") if isinstance(value, dict) and "bodies" not in value else None
    return isinstance(asset, dict) and isinstance(asset.get("version"), str)


def is_gltf(data: bytes) -> bool:
    return is_glb(data) or gltf_json(data) is not None


def asset_directory(source: str) -> Optional[str]:
    """The directory of the files a glTF file at source names: none for standard input ("-")."""
    return None if source == "-" else os.path.dirname(source) or "."


def gltf_document_and_report(data: bytes, skip_unsupported: bool = False, directory: Optional[str] = None,
                             max_document_size: Optional[int] = None,
                             allow_empty: bool = False) -> Tuple[Dict[str, Any], Report]:
    """The scene document of GLB data or glTF JSON text whose file buffers are in directory (with
    None, only buffers in the data are read), and what it leaves out. A document that would take
    more than max_document_size bytes (None: 64 times the bytes of the data and its buffers, and
    64 MB) raises ValueError; so does a file without physics, unless allow_empty."""
    asset = gltf_json(data)
    buffers = buffer_files(asset.get("buffers"), directory) if asset is not None else None
    document, report = _core.convert_from_gltf(data, buffers, skip_unsupported, max_document_size, allow_empty)
    return document, report


def document_from_gltf(data: bytes, skip_unsupported: bool = False, directory: Optional[str] = None,
                       stacklevel: int = 1, max_document_size: Optional[int] = None,
                       allow_empty: bool = False) -> Dict[str, Any]:
    """The scene document of a glTF file's contents; what it leaves out is said in one
    LeftOutWarning."""
    document, report = gltf_document_and_report(data, skip_unsupported, directory, max_document_size, allow_empty)
    warn_left_out(report, stacklevel=stacklevel + 1)
    result: Dict[str, Any] = document
    return result

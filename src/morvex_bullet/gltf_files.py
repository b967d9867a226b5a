"""glTF 2.0 files with the physics extensions: GLB data and glTF JSON text, told from the
document's JSON text and from Bullet data by content, and the .bin files a .gltf names."""
import json
import os
import struct
import urllib.parse
from typing import Any, Dict, List, Optional, Tuple

import _morvex_bullet_api

from .left_out import Report, warn_left_out

GLB_MAGIC = b"glTF"
GLB_HEADER = struct.Struct("<4sII")
CHUNK_HEADER = struct.Struct("<II")
JSON_CHUNK = 0x4E4F534A


def is_glb(data: bytes) -> bool:
    return data[:4] == GLB_MAGIC


def gltf_json(data: bytes) -> Optional[Dict[str, Any]]:
    """The JSON object of GLB data or of glTF JSON text (an object with "asset"); None for
    anything else."""
    if is_glb(data):
        if len(data) < GLB_HEADER.size + CHUNK_HEADER.size:
            return None
        length, kind = CHUNK_HEADER.unpack_from(data, GLB_HEADER.size)
        start = GLB_HEADER.size + CHUNK_HEADER.size
        data = data[start:start + length] if kind == JSON_CHUNK else b""
    elif not data.lstrip()[:1] == b"{" or b'"asset"' not in data:
        return None
    try:
        value = json.loads(data)
    except ValueError:
        return None
    return value if isinstance(value, dict) and "asset" in value else None


def is_gltf(data: bytes) -> bool:
    return is_glb(data) or gltf_json(data) is not None


def file_buffers(asset: Dict[str, Any], directory: str) -> List[Optional[bytes]]:
    """Per buffers[] item, the bytes of the file its uri names in directory; None for the GLB
    chunk and data: URIs."""
    buffers: List[Optional[bytes]] = []
    for buffer in asset.get("buffers", []):
        uri = buffer.get("uri") if isinstance(buffer, dict) else None
        if not isinstance(uri, str) or uri.startswith("data:"):
            buffers.append(None)
            continue
        with open(os.path.join(directory, urllib.parse.unquote(uri)), "rb") as source:
            buffers.append(source.read())
    return buffers


def gltf_document_and_report(data: bytes, skip_unsupported: bool = False, directory: str = ".",
                             allow_empty: bool = False) -> Tuple[Dict[str, Any], Report]:
    """The scene document of GLB data or glTF JSON text whose file buffers are in directory, and
    what it leaves out. A file without physics raises ValueError unless allow_empty."""
    asset = gltf_json(data)
    buffers = file_buffers(asset, directory) if asset is not None else None
    document, report = _morvex_bullet_api.convert_from_gltf(data, buffers, skip_unsupported, allow_empty)
    return document, report


def document_from_gltf(data: bytes, skip_unsupported: bool = False, directory: str = ".",
                       stacklevel: int = 1, allow_empty: bool = False) -> Dict[str, Any]:
    """The scene document of a glTF file's contents; what it leaves out is said in one
    LeftOutWarning."""
    document, report = gltf_document_and_report(data, skip_unsupported, directory, allow_empty)
    warn_left_out(report, stacklevel=stacklevel + 1)
    result: Dict[str, Any] = document
    return result

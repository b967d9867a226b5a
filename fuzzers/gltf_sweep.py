"""Damaged variants of glTF files (GLB, or JSON text with its buffers as data: URIs) through
morvex_bullet.from_gltf, each outcome counted.

    gltf_sweep.py [--save DIR] [--jobs N] BUILD_DIR FILE.glb|FILE.gltf...

Every file is cut at every length (beyond 4096 bytes at about 1500 lengths
spread over it and at every length near its ends and its GLB chunks' starts),
changed in 1 to 4 bytes many times over (bit flips, 0x00, 0xFF, random bytes,
extreme 32-bit numbers), aimed at random places, the GLB header and chunk
headers and the JSON, and changed in its JSON's structure many times over: 1
to 3 of numbers replaced by huge, negative or non-integer ones, values
replaced by ones of other types, arrays and objects emptied, keys removed,
items repeated and values nested deep in arrays. A GLB changed in its JSON
is written again with its BIN chunk and lengths that fit. The variants are
fixed by the files alone, so every run sweeps the same inputs.

Each variant runs in a worker process (sweep_runner.py), which counts its
outcome, in an empty working directory (BUILD_DIR/gltf-sweep-empty) so that no
buffer uri finds a file; what from_gltf leaves out it says in a warning,
which is not counted. Any crash, hang, output or exception other than
ValueError and MemoryError fails the sweep.
"""
import json
import os
import random
import re
import struct
import sys
import warnings

import sweep_runner

SEED = "morvex-gltf-sweep-1"
BYTE_CHANGES_PER_FILE = 2000
STRUCTURE_CHANGES_PER_FILE = 3000
DENSE_LENGTH = 4096
SPARSE_CUTS = 1500
EDGE = 16
GLB_HEADER = 12
CHUNK_HEADER = 8
# In place of a number: the edges of 32 and 64 bits and of doubles' whole numbers, past them,
# negative, fractional, the float limits and beyond.
EXTREME_NUMBERS = [2 ** 32, 2 ** 32 - 1, 2 ** 53, 2 ** 53 + 1, 2 ** 63, 2 ** 64 - 1, 2 ** 64, 2 ** 64 - 96, 10 ** 30,
                   -1, -2 ** 63, -2 ** 64, 0, -0.0, 0.5, 1.5, -2.5, 1e308, -1e308, 1e-320, 3.4028235e38, 1e39,
                   1.17549435e-38, 1.4e-45]
# In place of any value: one of each type.
OTHER_TYPES = ["", "x", "data:application/octet-stream;base64,AAAA", None, True, False, [], {}, [0], [1, 2, 3],
               {"a": 1}, 0, 7, -7]
NESTING_DEPTHS = [64, 1000, 100000]
NESTED = "\u0000nested\u0000"

ACCEPTED = ("ValueError: ", "MemoryError: ")
SUFFIX = ".gltf"


def glb(text, binary):
    """The GLB container of JSON text and a BIN chunk (None for none), every length fitting."""
    text += b" " * (-len(text) % 4)
    chunks = struct.pack("<I4s", len(text), b"JSON") + text
    if binary is not None:
        chunks += struct.pack("<I4s", len(binary), b"BIN\0") + binary
    return struct.pack("<4sII", b"glTF", 2, GLB_HEADER + len(chunks)) + chunks


def glb_chunks(data):
    """[(chunk start, payload start, payload end, type)] of GLB data."""
    chunks, offset = [], GLB_HEADER
    while offset + CHUNK_HEADER <= len(data):
        length, kind = struct.unpack_from("<I4s", data, offset)
        payload = offset + CHUNK_HEADER
        if payload + length > len(data):
            break
        chunks.append((offset, payload, payload + length, kind))
        offset = payload + length
    return chunks


def all_places(value, path=()):
    """Every (path, value) within a JSON value, the value itself first."""
    places = [(path, value)]
    if isinstance(value, dict):
        for key, item in value.items():
            places += all_places(item, path + (key,))
    elif isinstance(value, list):
        for index, item in enumerate(value):
            places += all_places(item, path + (index,))
    return places


def replaced(tree, path, value):
    if not path:
        return value
    parent = tree
    for step in path[:-1]:
        parent = parent[step]
    parent[path[-1]] = value
    return tree


class Source:
    def __init__(self, path):
        self.path = path
        with open(path, "rb") as source:
            self.data = source.read()
        self.chunks = glb_chunks(self.data) if self.data[:4] == b"glTF" else []
        self.binary = None
        text = self.data
        if self.chunks:
            json_chunk = self.chunks[0]
            text = self.data[json_chunk[1]:json_chunk[2]]
            self.binary = next((self.data[start:end] for _, start, end, kind in self.chunks[1:]
                                if kind == b"BIN\0"), None)
        self.json_range = (self.chunks[0][1], self.chunks[0][2]) if self.chunks else (0, len(self.data))
        self.text = text.decode("utf-8")

    def variants(self, index):
        return [("cut", index, n) for n in self.cut_lengths()] + \
               [("change", index, k) for k in range(BYTE_CHANGES_PER_FILE)] + \
               [("structure", index, k) for k in range(STRUCTURE_CHANGES_PER_FILE)]

    def cut_lengths(self):
        size = len(self.data)
        if size <= DENSE_LENGTH:
            return list(range(size))
        lengths = set(range(0, size, max(1, size // SPARSE_CUTS)))
        for start in [0, size] + [chunk[0] for chunk in self.chunks] + [chunk[1] for chunk in self.chunks]:
            lengths.update(n for n in range(start - EDGE, start + EDGE) if 0 <= n < size)
        return sorted(lengths)

    def rng(self, kind, number):
        return random.Random("%s:%s:%s:%d" % (SEED, os.path.basename(self.path), kind, number))

    def changed(self, number):
        rng = self.rng("change", number)
        data = bytearray(self.data)
        regions = [(0, len(data)), self.json_range]
        if self.chunks:
            regions += [(0, GLB_HEADER)] + [(chunk[0], chunk[1]) for chunk in self.chunks]
        for _ in range(rng.randint(1, 4)):
            sweep_runner.change_bytes(rng, data, *rng.choice(regions))
        return bytes(data)

    def restructured(self, number):
        rng = self.rng("structure", number)
        tree = json.loads(self.text)
        nesting = None
        for _ in range(rng.randint(1, 3)):
            places = all_places(tree)
            numbers = [place for place in places if type(place[1]) in (int, float)]
            operation = rng.choice(["number", "number", "number", "type", "empty", "remove", "repeat", "nest"])
            path, value = rng.choice(numbers if operation == "number" and numbers else places)
            if operation in ("number", "type"):
                pool = EXTREME_NUMBERS if operation == "number" else OTHER_TYPES
                tree = replaced(tree, path, json.loads(json.dumps(rng.choice(pool))))
            elif operation == "empty" and isinstance(value, (dict, list)):
                value.clear()
            elif operation == "remove":
                containers = [place for place in places if isinstance(place[1], dict) and place[1]]
                if containers:
                    container = rng.choice(containers)[1]
                    del container[rng.choice(sorted(container))]
            elif operation == "repeat":
                lists = [place[1] for place in places if isinstance(place[1], list) and place[1]]
                if lists:
                    items = rng.choice(lists)
                    items.append(json.loads(json.dumps(rng.choice(items))))
            elif operation == "nest" and nesting is None:
                nesting = (rng.choice(NESTING_DEPTHS), value)
                tree = replaced(tree, path, NESTED)
        text = json.dumps(tree)
        if nesting is not None:
            depth, value = nesting
            text = text.replace(json.dumps(NESTED), "[" * depth + json.dumps(value) + "]" * depth)
        text = text.encode("utf-8")
        return glb(text, self.binary) if self.chunks else text

    def variant(self, kind, parameter):
        if kind == "cut":
            return self.data[:parameter]
        return self.changed(parameter) if kind == "change" else self.restructured(parameter)


def plan(paths):
    sources = [Source(path) for path in paths]
    return sources, [variant for index, source in enumerate(sources) for variant in source.variants(index)]


def normalised(message):
    """The message with names and numbers (indices, lengths, offsets) masked."""
    return re.sub(r"\d+", "N", sweep_runner.normalised(message))


def converter(build_dir):
    sys.path[:0] = [build_dir, os.path.join(build_dir, "src")]
    import morvex_bullet
    empty = os.path.join(build_dir, "gltf-sweep-empty")
    os.makedirs(empty, exist_ok=True)
    os.chdir(empty)
    warnings.simplefilter("ignore", morvex_bullet.LeftOutWarning)
    return morvex_bullet.from_gltf


if __name__ == "__main__":
    sys.exit(sweep_runner.main(sys.modules[__name__], os.path.abspath(__file__),
                               "Sweeps damaged variants of glTF files through from_gltf."))

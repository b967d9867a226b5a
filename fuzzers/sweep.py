"""Damaged variants of Bullet files through convert_to_json, each outcome counted.

    sweep.py [--save DIR] BUILD_DIR FILE...

Every file is cut at every length (inside large payloads other than the DNA at
every 61st length and near their ends) and changed in 1 to 4 bytes many times over (bit flips,
0x00, 0xFF, random bytes, extreme 32-bit counts), aimed at random places, the
12-byte header, the chunk headers and the DNA. The variants are fixed by the
files alone, so every run sweeps the same inputs.

Each variant runs in a worker process (sweep_runner.py), which counts its
outcome; any crash, hang, output or exception other than ValueError (or the
UnicodeDecodeError of a name that is no UTF-8) fails the sweep.
"""
import os
import random
import struct
import sys

import sweep_runner

SEED = "morvex-sweep-1"
CHANGES_PER_FILE = 3000
# Payloads longer than this are cut at every SPARSE_STEP-th length and at
# every length within EDGE bytes of either end.
DENSE_PAYLOAD = 4096
SPARSE_STEP = 61
EDGE = 16


def chunk_layout(data):
    """(chunk header ranges, DNA payload range or None) of a file's chunk list, as far as it reads."""
    if len(data) < 12 or data[:6] != b"BULLET":
        return [], None
    header_size = 24 if data[7:8] == b"-" else 20
    order = ">" if data[8:9] == b"V" else "<"
    headers, dna, offset = [], None, 12
    while offset + header_size <= len(data):
        code = data[offset:offset + 4]
        length, = struct.unpack_from(order + "i", data, offset + 4)
        headers.append((offset, offset + header_size))
        payload = offset + header_size
        if code == b"ENDB" or length < 0 or payload + length > len(data):
            break
        if code == b"DNA1":
            dna = (payload, payload + length)
        offset = payload + length
    return headers, dna


def cut_lengths(data, headers):
    """Every length of the data, except inside long payloads, which are sampled."""
    skipped = set()
    ends = [start for start, _ in headers[1:]] + [len(data)]
    for (start, payload), end in zip(headers, ends):
        if end - payload > DENSE_PAYLOAD and data[start:start + 4] != b"DNA1":
            skipped.update(n for n in range(payload + EDGE, end - EDGE) if (n - payload) % SPARSE_STEP)
    return [n for n in range(len(data)) if n not in skipped]


class Source:
    def __init__(self, path):
        self.path = path
        with open(path, "rb") as source:
            self.data = source.read()
        self.headers, self.dna = chunk_layout(self.data)

    def variants(self, index):
        return [("cut", index, n) for n in cut_lengths(self.data, self.headers)] + \
               [("change", index, k) for k in range(CHANGES_PER_FILE)]

    def changed(self, number):
        rng = random.Random("%s:%s:%d" % (SEED, os.path.basename(self.path), number))
        data = bytearray(self.data)
        for _ in range(rng.randint(1, 4)):
            self.change_once(rng, data)
        return bytes(data)

    def change_once(self, rng, data):
        regions = [(0, len(data)), (0, 12)]
        if self.headers:
            regions.append(rng.choice(self.headers))
        if self.dna:
            regions.append(self.dna)
        start, end = rng.choice(regions)
        sweep_runner.change_bytes(rng, data, start, end)

    def variant(self, kind, parameter):
        return self.data[:parameter] if kind == "cut" else self.changed(parameter)


def plan(paths):
    sources = [Source(path) for path in paths]
    return sources, [variant for index, source in enumerate(sources) for variant in source.variants(index)]


# A name that is no UTF-8 text fails the str it would become, as the document's
# other Python calls do.
ACCEPTED = ("ValueError: ", "UnicodeDecodeError: ")
SUFFIX = ".bullet"
normalised = sweep_runner.normalised


def converter(build_dir):
    sys.path.insert(0, build_dir)
    import _morvex_bullet_api as module
    return module.convert_to_json


if __name__ == "__main__":
    sys.exit(sweep_runner.main(sys.modules[__name__], os.path.abspath(__file__),
                               "Sweeps damaged variants of Bullet files through convert_to_json."))

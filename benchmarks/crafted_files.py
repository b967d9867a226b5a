"""Crafted files that made Bullet's loader quadratic, each beside a plain file
of about the same size and as many chunks and records.

    crafted_files.py BUILD_DIR [--corpus DIR]

For each construction it prints the time of Bullet's loader alone (what
convert_to_json cost before the check refused such files) and of
convert_to_json now, for the crafted and the plain file, and their ratio.
With --corpus it writes smaller files of each construction into DIR instead,
the kept inputs the tests replay.

- pointers of one bucket: chunks whose distinct old pointers fall into one
  bucket of the loader's tables (their hashes share the low 16 bits), bare
  or each of a record; the plain file's pointers are as Bullet's serializer
  writes them.
- members of no length: members of type void in front of the floats of the
  vector struct, which one chunk holds many records of; the plain file puts
  as many char members in a struct no record is of.
- type names of one bucket: structs whose type names fall into one bucket of
  the loader's table of names; the plain file's names are numbered.
- a long type name: chunks of one record each of a struct whose type name is
  100,000 bytes, which the loader hashes for every chunk; the plain file's
  struct has a short name and a chunk of as many bytes besides.
"""
import argparse
import os
import struct
import sys

from bullet_floors import BulletFloors
from measuring import measure, timed

FOOTER_SIZE = 16
CHUNK_HEADER = struct.Struct("<4si Q ii")
FNV_PRIME = 16777619
FNV_BASIS = 2166136261
MASK32 = 0xffffffff

CRATE = {"bodies": {"crate": {
    "type": "dynamic", "mass": 2.0, "friction": 0.5, "restitution": 0.0,
    "transform": {"translation": [0.0, 0.0, 0.0], "basis": [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]},
    "shape": {"type": "box", "extents": [1.0, 2.0, 3.0]}}}, "constraints": {}}


class Dna:
    """The DNA of little-endian data: names, types, lengths and structs
    (each [type, [(member type, member name), ...]])."""

    def __init__(self, data):
        offset = data.index(b"SDNANAME") + 8
        self.names, offset = self._texts(data, offset)
        self.types, offset = self._texts(data, offset + 4)
        offset += 4
        self.lengths = list(struct.unpack_from("<%dh" % len(self.types), data, offset))
        offset += 2 * len(self.types) + 2 * (len(self.types) % 2) + 4
        count, = struct.unpack_from("<i", data, offset)
        offset += 4
        self.structs = []
        for _ in range(count):
            type_index, members = struct.unpack_from("<hh", data, offset)
            fields = struct.unpack_from("<%dh" % (2 * members), data, offset + 4)
            self.structs.append([type_index, list(zip(fields[::2], fields[1::2]))])
            offset += 4 + 4 * members

    @staticmethod
    def _texts(data, offset):
        count, = struct.unpack_from("<i", data, offset)
        offset += 4
        texts = []
        for _ in range(count):
            end = data.index(b"\0", offset)
            texts.append(data[offset:end])
            offset = end + 1
        return texts, (offset + 3) & ~3

    def struct_of(self, name):
        type_index = self.types.index(name)
        return next(i for i, record in enumerate(self.structs) if record[0] == type_index)

    def add_name(self, name):
        self.names.append(name)
        return len(self.names) - 1

    def add_type(self, name, length):
        self.types.append(name)
        self.lengths.append(length)
        return len(self.types) - 1

    def write(self, start):
        """The DNA's bytes, aligned as if written at offset `start` of the data."""
        out = bytearray(b"SDNANAME")

        def align():
            out.extend(b"\0" * (-(start + len(out)) % 4))
        out += struct.pack("<i", len(self.names)) + b"".join(name + b"\0" for name in self.names)
        align()
        out += b"TYPE" + struct.pack("<i", len(self.types)) + b"".join(name + b"\0" for name in self.types)
        align()
        out += b"TLEN" + struct.pack("<%dh" % len(self.lengths), *self.lengths)
        align()
        out += b"STRC" + struct.pack("<i", len(self.structs))
        for type_index, fields in self.structs:
            out += struct.pack("<hh", type_index, len(fields))
            out += b"".join(struct.pack("<hh", *field) for field in fields)
        return bytes(out)


def crate_parts(module):
    """The crate's chunks in front of the DNA, and its DNA, as Bullet wrote them."""
    data = module.convert_from_json(CRATE)[:-FOOTER_SIZE]
    chunks = []
    offset = 12
    while data[offset:offset + 4] != b"DNA1":
        code, length, pointer, dna_index, count = CHUNK_HEADER.unpack_from(data, offset)
        chunks.append((code, pointer, dna_index, count, data[offset + 24:offset + 24 + length]))
        offset += 24 + length
    return data[:12], chunks, Dna(data)


def write_file(header, chunks, dna):
    out = bytearray(header)
    for code, pointer, dna_index, count, body in chunks:
        out += CHUNK_HEADER.pack(code, len(body), pointer, dna_index, count) + body
    dna_bytes = dna.write(len(out) + 24)
    out += CHUNK_HEADER.pack(b"DNA1", len(dna_bytes), 0x7777, 0, 1) + dna_bytes
    return bytes(out)


def undo_xor_shift(value, shift):
    undone = value
    for _ in range(32 // shift + 1):
        undone = value ^ (undone >> shift)
    return undone


def wang_preimage(hash_value):
    """The 32-bit key Thomas Wang's hash (btHashPtr's) takes to `hash_value`."""
    key = undo_xor_shift(hash_value, 16)
    key = (key + 1) * pow((1 - (1 << 11)) & MASK32, -1, 1 << 32) & MASK32
    key = undo_xor_shift(key, 6)
    key = key * pow(9, -1, 1 << 32) & MASK32
    key = undo_xor_shift(key, 10)
    return (key + 1) * pow((1 - (1 << 15)) & MASK32, -1, 1 << 32) & MASK32


def serializer_pointer(i):
    return (0x1000 + i) * 0x100000001


def pointer_of_one_bucket(i):
    return wang_preimage((i << 16 | 0x5a5a) & MASK32) or 1 << 40


def with_chunks(parts, count, pointer, records):
    header, chunks, dna = parts
    vector = dna.struct_of(b"btVector3FloatData")
    extra = [(b"ARAY", pointer(i), vector, 1, bytes(16)) if records else (b"DATA", pointer(i), -1, 0, b"")
             for i in range(count)]
    return write_file(header, chunks + extra, dna)


def with_vectors(parts, members, vectors, crafted):
    header, chunks, _ = parts
    dna = Dna(write_file(header, chunks, parts[2]))
    pad = dna.add_name(b"m_pad")
    if crafted:
        vector = dna.structs[dna.struct_of(b"btVector3FloatData")]
        vector[1] = [(dna.types.index(b"void"), pad)] * members + vector[1]
    else:
        padding = dna.add_type(b"Padding", members + 1)
        dna.structs.append([padding, [(dna.types.index(b"char"), pad)] * (members + 1)])
    vector_chunk = (b"ARAY", 0x5151, dna.struct_of(b"btVector3FloatData"), vectors, bytes(16 * vectors))
    return write_file(header, chunks + [vector_chunk], dna)


def fnv(text, hash_value=FNV_BASIS):
    """btHashString's FNV-1a, chars signed as on the machine."""
    for byte in text:
        hash_value = (hash_value ^ (byte | 0xffffff00 if byte >= 0x80 else byte)) * FNV_PRIME & MASK32
    return hash_value


def name_in_bucket(prefix, bucket, mask):
    """`prefix` and two bytes whose hash has `bucket` in its `mask` bits, or None."""
    start = fnv(prefix)
    wanted = bucket * pow(FNV_PRIME, -1, 1 << 32) & mask
    for first in range(1, 256):
        state = (start ^ (first | 0xffffff00 if first >= 0x80 else first)) * FNV_PRIME & MASK32
        last = (state ^ wanted) & 0xff
        if last and fnv(bytes([last]), state) & mask == bucket:
            return prefix + bytes([first, last])
    return None


def with_type_names(parts, count, crafted):
    header, chunks, _ = parts
    dna = Dna(write_file(header, chunks, parts[2]))
    capacity = 1 << (len(dna.structs) + count - 1).bit_length()
    member = dna.add_name(b"m_extra")
    int_type = dna.types.index(b"int")
    i = 0
    while count:
        name = name_in_bucket(b"n%05d" % i, 0x2a, capacity - 1) if crafted else b"n%05d__" % i
        i += 1
        if name:
            dna.structs.append([dna.add_type(name, 4), [(int_type, member)]])
            count -= 1
    return write_file(header, chunks, dna)


def with_long_type_name(parts, length, count, crafted):
    header, chunks, _ = parts
    dna = Dna(write_file(header, chunks, parts[2]))
    record = dna.add_type(b"L" * length if crafted else b"Short", 1)
    dna.structs.append([record, [(dna.types.index(b"char"), dna.add_name(b"m_byte"))]])
    extra = [(b"DATA", serializer_pointer(i), len(dna.structs) - 1, 1, b"\0") for i in range(count)]
    if not crafted:
        extra.append((b"DATA", serializer_pointer(count), -1, 0, bytes(length - len(b"Short") - 24)))
    return write_file(header, chunks + extra, dna)


def constructions(parts, scale):
    """(name, crafted, plain) with `scale` parts of each construction's full size."""
    chunks = 65536 // scale
    return [
        ("pointers of one bucket, bare", with_chunks(parts, chunks, pointer_of_one_bucket, False),
         with_chunks(parts, chunks, serializer_pointer, False)),
        ("pointers of one bucket, records", with_chunks(parts, chunks, pointer_of_one_bucket, True),
         with_chunks(parts, chunks, serializer_pointer, True)),
        ("members of no length", with_vectors(parts, 30000 // scale, 40000 // scale, True),
         with_vectors(parts, 30000 // scale, 40000 // scale, False)),
        ("type names of one bucket", with_type_names(parts, 30000 // scale, True),
         with_type_names(parts, 30000 // scale, False)),
        ("a long type name", with_long_type_name(parts, 100000 // scale, 40000 // scale, True),
         with_long_type_name(parts, 100000 // scale, 40000 // scale, False)),
    ]


def converting(module, data):
    try:
        module.convert_to_json(data)
        return "converts"
    except ValueError as error:
        return str(error)


def seconds(figure):
    return figure.get("best", float("nan"))


def print_figures(module, floors, parts):
    print("%-32s %9s  %-33s  %-33s" % ("", "", "Bullet's loader alone", "convert_to_json"))
    print("%-32s %9s  %9s %9s %11s  %9s %9s %11s" % (
        "construction", "bytes", "crafted", "plain", "ratio", "crafted", "plain", "ratio"))
    for name, crafted, plain in constructions(parts, 1):
        loader = [seconds(measure(lambda: (floors.parse(data), None))[0]) for data in (crafted, plain)]
        converted = [seconds(measure(timed(converting, module, data))[0]) for data in (crafted, plain)]
        print("%-32s %9d  %8.4fs %8.4fs %10.1fx  %8.4fs %8.4fs %10.2fx" % (
            name, len(crafted), loader[0], loader[1], loader[0] / loader[1],
            converted[0], converted[1], converted[0] / converted[1]))
        print("%-32s %9d  crafted: %s; plain: %s" % ("", len(plain), converting(module, crafted),
                                                      converting(module, plain)))


def write_corpus(parts, directory):
    names = ["loader_pointers_of_one_bucket.bullet", "loader_record_pointers_of_one_bucket.bullet",
             "loader_members_of_no_length.bullet", "loader_type_names_of_one_bucket.bullet",
             "loader_long_type_name.bullet"]
    for file_name, (_, crafted, _) in zip(names, constructions(parts, 8)):
        with open(os.path.join(directory, file_name), "wb") as out:
            out.write(crafted)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--corpus", metavar="DIR", help="write the kept inputs into DIR instead")
    arguments = parser.parse_args()
    sys.path[:0] = [arguments.build_dir]
    import _morvex_bullet_api as module
    parts = crate_parts(module)
    if arguments.corpus:
        write_corpus(parts, arguments.corpus)
    else:
        floors = BulletFloors(os.path.join(arguments.build_dir, "benchmarks", "libbullet_floors.so"))
        print_figures(module, floors, parts)


if __name__ == "__main__":
    main()

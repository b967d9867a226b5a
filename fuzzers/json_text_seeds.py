"""Writes the JSON text of each .bullet file given into DIR, one line and indented, in both
schemas, as seeds for the JSON text fuzzer; and the text tests' physics-02 world document, which
holds every kind of shape, body and constraint key.

    json_text_seeds.py BUILD_DIR DIR FILE.bullet...
"""
import json
import os
import sys


def write_seed(seed_dir, stem, text, indented):
    for suffix, contents in (("", text), ("_indented", indented)):
        with open(os.path.join(seed_dir, stem + suffix + ".json"), "wb") as seed:
            seed.write(contents)


def write_world_document(build_dir, seed_dir):
    tests = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "python")
    os.environ["MORVEX_BUILD_DIR"] = build_dir
    sys.path[:0] = [tests, os.path.join(tests, "package")]
    import test_physics_02_text
    document = test_physics_02_text.world_document()
    write_seed(seed_dir, "world_document_physics_02", json.dumps(document).encode(),
               json.dumps(document, indent=2).encode())


def main(build_dir, seed_dir, paths):
    sys.path[:0] = [build_dir, os.path.join(build_dir, "src")]
    from morvex_bullet import _core
    for path in paths:
        with open(path, "rb") as source:
            data = source.read()
        for schema, schema_suffix in (("physics-01", ""), ("physics-02", "_physics_02")):
            try:
                text = _core.convert_to_json_text(data, schema=schema)[0]
                indented = _core.convert_to_json_text(data, 2, schema=schema)[0]
            except ValueError:
                continue
            write_seed(seed_dir, os.path.splitext(os.path.basename(path))[0] + schema_suffix, text, indented)
    write_world_document(build_dir, seed_dir)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])

"""Writes the JSON text of each .bullet file given into DIR, one line and indented, in both
schemas, as seeds for the JSON text fuzzer.

    json_text_seeds.py BUILD_DIR DIR FILE.bullet...
"""
import os
import sys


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
            stem = os.path.splitext(os.path.basename(path))[0] + schema_suffix
            for suffix, contents in (("", text), ("_indented", indented)):
                with open(os.path.join(seed_dir, stem + suffix + ".json"), "wb") as seed:
                    seed.write(contents)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])

"""Converts every scene document in a folder to Bullet binary and back.

For each NAME.json it writes NAME.bullet and NAME.roundtrip.json into the
output folder and prints the file's name, size, body and constraint count.
"""
import json
import os
import sys

import _morvex_bullet_api


def convert(source_path, output_dir):
    with open(source_path) as source:
        document = json.load(source)
    data = _morvex_bullet_api.convert_from_json(document)
    stem = os.path.splitext(os.path.basename(source_path))[0]
    bullet_path = os.path.join(output_dir, stem + ".bullet")
    with open(bullet_path, "wb") as output:
        output.write(data)
    print("%-32s %8d bytes  %3d bodies  %3d constraints" % (
        bullet_path, len(data), len(document["bodies"]), len(document["constraints"])))

    with open(bullet_path, "rb") as written:
        back = _morvex_bullet_api.convert_to_json(written.read())
    json_path = os.path.join(output_dir, stem + ".roundtrip.json")
    with open(json_path, "w") as output:
        output.write(json.dumps(back, indent=2) + "\n")
    print("%-32s %8d bytes  %3d bodies  %3d constraints" % (
        json_path, os.path.getsize(json_path), len(back["bodies"]), len(back["constraints"])))


def main(source_dir, output_dir):
    os.makedirs(output_dir, exist_ok=True)
    for name in sorted(os.listdir(source_dir)):
        if name.endswith(".json"):
            convert(os.path.join(source_dir, name), output_dir)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

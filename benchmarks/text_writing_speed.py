"""The JSON text writer alone, in C++, on chained-box scenes that Bullet writes (100k bodies
in rows and shuffled, and 1M in rows):

    text_writing_speed.py BUILD_DIR

For each scene, schema and indent, text_writing_speed reads the data once and prints the best
and median of five writings of its text.
"""
import os
import subprocess
import sys
import tempfile

from bullet_floors import BulletFloors

SCENES = ((100000, "rows"), (100000, "shuffled"), (1000000, "rows"))
RUNS = 5


def main():
    build = sys.argv[1]
    floors = BulletFloors(os.path.join(build, "benchmarks", "libbullet_floors.so"))
    writer = os.path.join(build, "benchmarks", "text_writing_speed")
    with tempfile.TemporaryDirectory() as folder:
        for count, layout in SCENES:
            path = os.path.join(folder, "%s%d.bullet" % (layout, count))
            _, data = floors.write_chain(count, layout == "shuffled", False, False, False)
            with open(path, "wb") as out:
                out.write(data)
            del data
            for schema in ("physics-01", "physics-02"):
                for indent in (0, 2):
                    subprocess.run([writer, path, schema, str(indent), str(RUNS)], check=True)
            os.remove(path)


if __name__ == "__main__":
    main()

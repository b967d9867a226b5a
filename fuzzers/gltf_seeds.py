"""Writes seeds for the glTF reader's fuzzer (and inputs for the glTF sweep) into DIR: each
document and .bullet file given exported as GLB and as glTF JSON text, the physics-02 scenes of
the client checks, and the hand-written glTF
files of the import tests whose buffers are inside them (GLB and data: URIs). A file whose bytes
another one has already (the same scene in another Bullet version's file) is left out.

    gltf_seeds.py BUILD_DIR DIR FILE.json|FILE.bullet...
"""
import glob
import hashlib
import json
import os
import shutil
import sys
import tempfile
import warnings


def main(build_dir, seed_dir, paths):
    tests = os.path.join(os.path.dirname(__file__), "..", "tests")
    sys.path[:0] = [build_dir, os.path.join(build_dir, "src"), os.path.join(tests, "python"), os.path.join(tests, "gltf_clients")]
    from morvex_bullet import _core
    import gltf_files
    written_digests = set()

    def write(name, contents):
        digest = hashlib.sha256(contents).digest()
        if digest not in written_digests:
            written_digests.add(digest)
            with open(os.path.join(seed_dir, name), "wb") as seed:
                seed.write(contents)

    for path in paths:
        with open(path, "rb") as source:
            data = source.read()
        scene = json.loads(data.decode("utf-8")) if path.endswith(".json") else data
        stem = os.path.splitext(os.path.basename(path))[0]
        for binary, suffix in ((True, ".glb"), (False, ".gltf")):
            try:
                exported = _core.convert_to_gltf(scene, binary=binary)
            except ValueError:
                continue
            write(stem + suffix, exported)
    import world_scenes
    for name, scene in sorted(world_scenes.all_scenes().items()):
        for binary, suffix in ((True, ".glb"), (False, ".gltf")):
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", UserWarning)
                write(name + suffix, _core.convert_to_gltf(scene, binary=binary))
    written = tempfile.mkdtemp()
    try:
        gltf_files.write_all(written)
        for path in sorted(glob.glob(os.path.join(written, "*.gl*"))):
            if not path.endswith(gltf_files.BIN_FILE):
                with open(path, "rb") as source:
                    write("hand_written_" + os.path.basename(path), source.read())
    finally:
        shutil.rmtree(written)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])

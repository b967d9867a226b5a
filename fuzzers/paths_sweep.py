"""Damaged variants of Bullet files read both ways, compared.

    paths_sweep.py [--save DIR] BUILD_DIR FILE...

The files, meant to be in this build's own layout, are changed in 1 to 4
bytes as sweep.py changes them, 100,000 times in all, spread evenly over
them. Every variant is read through Bullet's loader and straight from its
chunks (MORVEX_BULLET_READING), as physics-01 and physics-02 with their
reports: any difference of document, report, error message or its reason
fails the sweep, as does any crash, hang or output. A variant no longer in
the build's own layout is counted apart.
"""
import os
import sys

import sweep
import sweep_runner

MUTATIONS = 100000
NOT_NATIVE = "the data is not in this build's own layout"


class PathsDiffer(Exception):
    pass


def plan(paths):
    sources = [sweep.Source(path) for path in paths]
    per_file = -(-MUTATIONS // len(sources))
    variants = [("change", index, k) for k in range(per_file) for index in range(len(sources))]
    return sources, variants[:MUTATIONS]


def outcome(read, data, path):
    os.environ["MORVEX_BULLET_READING"] = path
    try:
        return "result", repr(read(data))
    except (ValueError, MemoryError) as error:
        return type(error).__name__, str(error), getattr(error, "reason", None)


def converter(build_dir):
    sys.path[:0] = [build_dir, os.path.join(build_dir, "src")]
    from morvex_bullet import _core
    readings = [_core.convert_to_json_with_report,
                lambda data: _core.convert_to_json_with_report(data, schema="physics-02")]

    def convert(data):
        for read in readings:
            through_loader = outcome(read, data, "loader")
            from_chunks = outcome(read, data, "native")
            if from_chunks[2:] == (NOT_NATIVE,):
                raise ValueError("(read through the loader only: %s)" % NOT_NATIVE)
            if from_chunks != through_loader:
                raise PathsDiffer("loader %r, chunks %r" % (through_loader[:3], from_chunks[:3]))
        if through_loader[0] != "result":
            raise ValueError(through_loader[1])
        return {}
    return convert


ACCEPTED = sweep.ACCEPTED
SUFFIX = sweep.SUFFIX
normalised = sweep_runner.normalised


if __name__ == "__main__":
    sys.exit(sweep_runner.main(sys.modules[__name__], os.path.abspath(__file__),
                               "Reads damaged variants of Bullet files both ways and compares them."))

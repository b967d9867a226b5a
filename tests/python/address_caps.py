"""Sweeps of address-space caps over the conversions of one chained-box scene.

Each run is a process of its own (capped_call.py) whose call gets a cap of the address space
it holds plus a headroom: 0, one step, two steps... up to a step past what the uncapped call
needs. Every run must end with the result of the uncapped call or a MemoryError, never a
signal or another error; the command line's with the uncapped output, or with the one line
"FILE: out of memory" and exit status 1.

    address_caps.py BUILD [--bodies N] [--step MB]

prints one line per sweep and one per fault, and exits with status 1 on a fault. The scene
files go to BUILD/address-caps.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
from typing import List, NamedTuple, Tuple

from documents import body, constraint, transform

STEP = 5 * 2 ** 20
MB = 2 ** 20
CAPPED_CALL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "capped_call.py")
# Each call with the file it reads; each command with its input and its output's suffix.
CALLS = {"convert_from_json": "scene.json", "convert_to_json": "scene.bullet", "load": "scene.json"}
COMMANDS = {"to-bullet": ("scene.json", ".bullet"), "to-json": ("scene.bullet", ".json")}
SWEEPS = tuple(CALLS) + tuple(COMMANDS)
RUN_SECONDS = 300


class Sweep(NamedTuple):
    name: str
    held: int
    runs: List[Tuple[int, str]]
    faults: List[str]

    def kinds(self) -> List[str]:
        return [kind for _, kind in self.runs]

    def summary(self, bodies: int) -> str:
        kinds = self.kinds()
        return "%s, %d bodies: %d caps, %.0f MB held + 0 to %.0f MB: %d MemoryError, %d results, %d faults" % (
            self.name, bodies, len(kinds), self.held / MB, self.runs[-1][0] / MB, kinds.count("MemoryError"),
            kinds.count("result"), len(self.faults))


def process_status(field):
    """A figure of /proc/self/status, in bytes."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return 1024 * int(line.split()[1])
    raise LookupError(field)


def chain_document(count):
    """Boxes in rows of 100, each joined to the next."""
    bodies = {}
    constraints = {}
    for i in range(count):
        place = (1.5 * (i % 100), 1.5 * (i // 100), 0.0)
        bodies["box%06d" % i] = body({"type": "box", "extents": [1.0, 1.0, 1.0]}, placement=transform(place))
        if i + 1 < count:
            constraints["link%06d" % i] = constraint("box%06d" % i, "box%06d" % (i + 1))
    return {"bodies": bodies, "constraints": constraints}


def write_scene(directory, bodies):
    """scene.json and scene.bullet of a chain of `bodies` boxes in directory."""
    import _morvex_bullet_api
    document = chain_document(bodies)
    with open(os.path.join(directory, "scene.json"), "w") as output:
        json.dump(document, output)
    with open(os.path.join(directory, "scene.bullet"), "wb") as output:
        output.write(_morvex_bullet_api.convert_from_json(document))


def capped_run(build_dir, directory, headroom, operation, arguments):
    # One malloc arena for all threads: a thread's own arena reserves 64 MB of address space
    # at once, under which the cap would not bite.
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([build_dir, os.path.join(build_dir, "src")]),
                       MALLOC_ARENA_MAX="1")
    return subprocess.run([sys.executable, CAPPED_CALL, str(headroom), operation] + arguments, cwd=directory,
                          env=environment, capture_output=True, timeout=RUN_SECONDS)


def report_of(process):
    lines = process.stdout.decode(errors="replace").splitlines()
    return json.loads(lines[-1]) if lines and lines[-1].startswith("{") else None


def call_outcome(process, reference):
    """The run's kind ("result", "MemoryError") or a fault, of one of CALLS."""
    report = report_of(process)
    if process.returncode != 0 or report is None:
        return "fault", "exit status %d: %s" % (process.returncode, process.stderr.decode(errors="replace")[-300:])
    if report["outcome"] == "result":
        if reference is not None and report["digest"] != reference["digest"]:
            return "fault", "a result other than the uncapped call's"
        return "result", None
    if report["outcome"] == "MemoryError":
        return "MemoryError", None
    return "fault", "%s: %s" % (report["outcome"], report["message"])


def command_outcome(process, directory, source, output, reference_output):
    """The run's kind or a fault, of one of COMMANDS."""
    stderr = process.stderr.decode(errors="replace")
    written = os.path.exists(os.path.join(directory, output))
    if process.returncode == 0 and stderr == "" and written:
        with open(os.path.join(directory, output), "rb") as contents:
            if reference_output is None or contents.read() == reference_output:
                return "result", None
        return "fault", "output other than the uncapped command's"
    if process.returncode == 1 and stderr == "%s: out of memory\n" % source and not written:
        return "MemoryError", None
    return "fault", "exit status %d, output %s, standard error %r" % (
        process.returncode, "written" if written else "not written", stderr[-300:])


def run_sweep(build_dir, directory, name, step=STEP):
    """Sweep of one of SWEEPS over the scene in directory."""
    def run(headroom):
        if name in CALLS:
            process = capped_run(build_dir, directory, headroom, name, [CALLS[name]])
            return process, call_outcome(process, reference)
        source, suffix = COMMANDS[name]
        output = "out-%s-%d%s" % (name, headroom, suffix)
        if os.path.exists(os.path.join(directory, output)):
            os.unlink(os.path.join(directory, output))
        process = capped_run(build_dir, directory, headroom, "cli", [name, source, "-o", output])
        return process, command_outcome(process, directory, source, output, reference_output)

    reference = reference_output = None
    process, (kind, fault) = run(-1)
    if kind != "result":
        return Sweep(name, 0, [], ["uncapped: %s" % fault])
    reference = report_of(process)
    if name in COMMANDS:
        with open(os.path.join(directory, "out-%s--1%s" % (name, COMMANDS[name][1])), "rb") as contents:
            reference_output = contents.read()
    headrooms = list(range(0, reference["need"] + 2 * step, step))
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        outcomes = list(pool.map(lambda headroom: run(headroom)[1], headrooms))
    faults = ["%s at %d MB: %s" % (name, headroom // MB, fault)
              for headroom, (_, fault) in zip(headrooms, outcomes) if fault is not None]
    runs = [(headroom, kind) for headroom, (kind, _) in zip(headrooms, outcomes)]
    return Sweep(name, reference["held"], runs, faults)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the build directory")
    parser.add_argument("--bodies", type=int, default=100000)
    parser.add_argument("--step", type=float, default=STEP / MB, help="MB between caps")
    arguments = parser.parse_args()
    build_dir = os.path.abspath(arguments.build)
    sys.path[:0] = [build_dir, os.path.join(build_dir, "src")]
    directory = os.path.join(build_dir, "address-caps")
    os.makedirs(directory, exist_ok=True)
    write_scene(directory, arguments.bodies)
    failed = False
    for name in SWEEPS:
        sweep = run_sweep(build_dir, directory, name, int(arguments.step * MB))
        print(sweep.summary(arguments.bodies), flush=True)
        for fault in sweep.faults:
            print("  " + fault, flush=True)
        failed = failed or bool(sweep.faults)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

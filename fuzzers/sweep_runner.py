"""The machinery the mutation sweeps share (sweep.py for Bullet files, gltf_sweep.py for glTF
files): variants of files through the module, each in a worker process, each outcome counted.

A sweep's script gives a planner: a module with
    plan(paths) -> (sources, variants)  every variant a (kind, source index, parameter), whose
                                        bytes are sources[index].variant(kind, parameter)
    converter(build_dir) -> function    imported in each worker: the conversion of bytes
    normalised(message) -> message      the message with what varies from variant to variant masked
    ACCEPTED                            the outcomes other than a dict that are no failure
    SUFFIX                              the file name suffix of a saved variant
and calls main(planner, its own path, its description).

Worker processes import the module once and take their share of the variants
in order, reporting each outcome on a pipe; a worker that dies or takes more
than 5 s over one variant is replaced and goes on behind it. Anything written
to standard output or error during a variant is a failure of its own.

Prints the count of each outcome and, for every crash, hang, output or
exception not accepted, the variant that caused it (saved to DIR with --save).
Exits 1 if there is any.
"""
import argparse
import collections
import ctypes
import os
import re
import selectors
import signal
import struct
import subprocess
import sys
import tempfile
import time

LIMIT_SECONDS = 5.0
EXTREME_INTS = [0, -1, 1, 0x7fffffff, -0x80000000, 0xffff, 0x10000, 0x7fff, 0x8000]
SHOWN_FAILURES = 100

DICT = "dict"


def normalised(message):
    """The message with what varies from one damaged file to the next (names, indices, addresses) masked."""
    message = re.sub(r"0x[0-9a-fA-F]+", "0x*", message)
    message = re.sub(r"\S* \(#-?\d+\)", "* (#*)", message)
    return message


def change_bytes(rng, data, start, end):
    """One change within data[start:end]: a bit flipped, a byte of 0x00, 0xFF or at random, or an
    aligned 32-bit number (little-endian) replaced by an extreme or random one."""
    if end <= start:
        return
    operation = rng.choice(["flip", "zero", "ff", "random", "int"])
    if operation == "int" and end - start >= 4:
        at = start + rng.randrange((end - start) // 4) * 4
        data[at:at + 4] = struct.pack("<i", rng.choice(EXTREME_INTS) if rng.random() < 0.8
                                      else rng.randint(-2 ** 31, 2 ** 31 - 1))
        return
    at = rng.randrange(start, end)
    if operation == "flip":
        data[at] ^= 1 << rng.randrange(8)
    elif operation == "zero":
        data[at] = 0
    elif operation == "ff":
        data[at] = 0xff
    else:
        data[at] = rng.randrange(256)


def outcome_of(planner, convert, data):
    try:
        result = convert(data)
    except (ValueError, MemoryError) as error:
        return "%s: %s" % (type(error).__name__, planner.normalised(str(error)))
    except Exception as error:  # noqa: B902 - every other exception is counted as a failure
        return "exception %s: %s" % (type(error).__name__, planner.normalised(str(error)))
    return DICT if type(result) is dict else "returned " + type(result).__name__


def run_worker(planner, report, build_dir, worker, workers, start, paths):
    """Runs this worker's share of the variants from `start`, writing one line per outcome to fd `report`."""
    convert = planner.converter(build_dir)
    libc = ctypes.CDLL(None)
    sources, variants = planner.plan(paths)
    os.write(report, b"ready\n")
    for kind, index, parameter in variants[worker::workers][start:]:
        outcome = outcome_of(planner, convert, sources[index].variant(kind, parameter))
        sys.stdout.flush()
        sys.stderr.flush()
        libc.fflush(None)
        written = os.fstat(1).st_size
        if written:
            text = os.pread(1, min(written, 200), 0).decode("utf-8", "replace")
            os.ftruncate(1, 0)
            os.lseek(1, 0, os.SEEK_SET)
            outcome = "output %r (then %s)" % (text[:60], outcome)
        os.write(report, outcome.encode("utf-8", "replace").replace(b"\n", b" ") + b"\n")


class Worker:
    def __init__(self, script, arguments, index, workers, share):
        self.script, self.arguments, self.index, self.workers, self.share = script, arguments, index, workers, share
        self.position = 0
        self.process = None

    def start(self, selector):
        self.output = tempfile.TemporaryFile()
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            [sys.executable, self.script, "--worker", str(write_end), str(self.index),
             str(self.workers), str(self.position)] + self.arguments,
            stdin=subprocess.DEVNULL, stdout=self.output, stderr=self.output, pass_fds=(write_end,))
        os.close(write_end)
        self.pipe = read_end
        self.pending = b""
        self.ready = False
        self.since = time.monotonic()
        selector.register(read_end, selectors.EVENT_READ, self)

    def finished(self):
        return self.position >= len(self.share)

    def stop(self, selector):
        selector.unregister(self.pipe)
        os.close(self.pipe)
        self.process.kill()
        status = self.process.wait()
        self.output.seek(0)
        text = self.output.read().decode("utf-8", "replace").strip()
        self.output.close()
        return status, text


class Sweep:
    def __init__(self, planner, script, arguments, paths, save_dir):
        self.planner, self.script, self.arguments = planner, script, arguments
        self.sources, self.variants = planner.plan(paths)
        self.save_dir = save_dir
        self.counts = collections.Counter()
        self.failures = []

    def record(self, variant, outcome):
        self.counts[outcome] += 1
        if outcome != DICT and not outcome.startswith(self.planner.ACCEPTED):
            kind, index, parameter = variant
            source = self.sources[index]
            label = "%s-%s-%d" % (os.path.splitext(os.path.basename(source.path))[0], kind, parameter)
            self.failures.append("%s: %s" % (label, outcome))
            if self.save_dir:
                os.makedirs(self.save_dir, exist_ok=True)
                with open(os.path.join(self.save_dir, label + self.planner.SUFFIX), "wb") as saved:
                    saved.write(source.variant(kind, parameter))

    def run(self, workers):
        selector = selectors.DefaultSelector()
        pool = [Worker(self.script, self.arguments, index, workers, self.variants[index::workers])
                for index in range(workers)]
        for worker in pool:
            if not worker.finished():
                worker.start(selector)
        while selector.get_map():
            for key, _ in selector.select(timeout=0.5):
                self.read(key.data, selector)
            now = time.monotonic()
            for worker in pool:
                if worker.process and worker.ready and now - worker.since > LIMIT_SECONDS:
                    self.end(worker, selector, "hang (over %g s)" % LIMIT_SECONDS)

    def read(self, worker, selector):
        chunk = os.read(worker.pipe, 65536)
        if not chunk:
            status, text = worker.stop(selector)
            if worker.finished():
                worker.process = None
                if status != 0:
                    self.counts["%s after the last variant" % self.death(status, text)] += 1
                    self.failures.append("worker %d: %s at exit" % (worker.index, self.death(status, text)))
                return
            self.end(worker, selector, self.death(status, text), stopped=True)
            return
        lines = (worker.pending + chunk).split(b"\n")
        worker.pending = lines.pop()
        for line in lines:
            if line == b"ready" and not worker.ready:
                worker.ready = True
            else:
                self.record(worker.share[worker.position], line.decode("utf-8"))
                worker.position += 1
            worker.since = time.monotonic()

    @staticmethod
    def death(status, text):
        last_line = text.splitlines()[-1] if text else ""
        what = "crash by %s" % signal.Signals(-status).name if status < 0 else "exit status %d" % status
        return what + (" (%s)" % last_line[:80] if last_line else "")

    def end(self, worker, selector, outcome, stopped=False):
        if not stopped:
            worker.stop(selector)
        if worker.ready and not worker.finished():
            self.record(worker.share[worker.position], outcome)
            worker.position += 1
        elif not worker.ready:
            raise SystemExit("worker failed to start: %s" % outcome)
        worker.process = None
        if not worker.finished():
            worker.start(selector)


def main(planner, script, description):
    if sys.argv[1:2] == ["--worker"]:
        report, worker, workers, start, build_dir = sys.argv[2:7]
        run_worker(planner, int(report), build_dir, int(worker), int(workers), int(start), sys.argv[7:])
        return 0
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--save", metavar="DIR", help="write every failing variant to DIR")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)),
                        help="worker processes (default: one per core)")
    parser.add_argument("build_dir", help="the build directory holding _morvex_bullet_api")
    parser.add_argument("files", nargs="+", help="the files to damage")
    options = parser.parse_args()
    paths = sorted(options.files, key=os.path.basename)
    sweep = Sweep(planner, script, [os.path.abspath(options.build_dir)] + [os.path.abspath(path) for path in paths],
                  paths, options.save)
    began = time.monotonic()
    sweep.run(options.jobs)
    width = max(len("%d" % count) for count in sweep.counts.values())
    print("%d variants of %d files in %.0f s" % (len(sweep.variants), len(paths), time.monotonic() - began))
    for outcome, count in sorted(sweep.counts.items(), key=lambda item: (-item[1], item[0])):
        print("%*d  %s" % (width, count, outcome))
    for failure in sweep.failures[:SHOWN_FAILURES]:
        print("FAILED " + failure)
    if len(sweep.failures) > SHOWN_FAILURES:
        print("... and %d more failures" % (len(sweep.failures) - SHOWN_FAILURES))
    return 1 if sweep.failures else 0

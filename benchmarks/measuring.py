"""Timing and peak memory of single calls, each first run in a child process.

The first run of every operation happens in a forked child: it measures the
peak resident memory the call adds, and a call that crashes, runs out of
memory or hangs ends that child, not the benchmark. The other runs happen in
the calling process, and the best of all runs is the figure.
"""
import ctypes
import gc
import json
import os
import re
import resource
import select
import signal
import time

REPEATS = 3
# Short calls suffer most from a busy machine and cost little to repeat.
SHORT_CALL_SECONDS = 0.5
SHORT_CALL_REPEATS = 5
# After a first run longer than this, only the run that gives the value
# follows: the figure is clear, and a regression must not stretch the
# benchmark's run without bound.
REPEAT_LIMIT_SECONDS = 10.0
CHILD_TIMEOUT = 300.0


class ChildFailure(Exception):
    pass


def memory_status(field):
    """A /proc/self/status figure, in bytes."""
    with open("/proc/self/status") as status:
        return 1024 * int(re.search(r"^%s:\s+(\d+) kB" % field, status.read(), re.MULTILINE).group(1))


def reset_peak_memory():
    """Sets the process's peak resident memory (VmHWM) to its current size.

    The memory earlier calls freed goes back to the system first: a call that
    reused it would add pages to the heap without adding to the figure.
    """
    gc.collect()
    ctypes.CDLL(None).malloc_trim(0)
    with open("/proc/self/clear_refs", "w") as clear_refs:
        clear_refs.write("5")


def run_in_child(action, timeout=CHILD_TIMEOUT, address_limit=None):
    """The JSON-able result of action() run in a forked child, or ChildFailure saying how the child ended."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read_end)
        try:
            if address_limit:
                resource.setrlimit(resource.RLIMIT_AS, (address_limit, address_limit))
            message = {"result": action()}
        except BaseException as error:  # everything goes back to the parent
            message = {"error": "%s: %s" % (type(error).__name__, error)}
        with os.fdopen(write_end, "w") as pipe:
            json.dump(message, pipe)
        os._exit(0)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        ready, _, _ = select.select([pipe], [], [], timeout)
        text = pipe.read() if ready else None
    if text is None:
        os.kill(pid, signal.SIGKILL)
    _, status = os.waitpid(pid, 0)
    if text is None:
        raise ChildFailure("no result after %.0f s" % timeout)
    if os.WIFSIGNALED(status):
        raise ChildFailure("crashed (%s)" % signal.Signals(os.WTERMSIG(status)).name)
    if not text:
        raise ChildFailure("ended with status %d" % os.WEXITSTATUS(status))
    message = json.loads(text)
    if "error" in message:
        raise ChildFailure(message["error"])
    return message["result"]


def timed(function, *arguments):
    """An operation for measure(): (seconds, value) of one call."""
    def operation():
        start = time.perf_counter()
        value = function(*arguments)
        return time.perf_counter() - start, value
    return operation


def measure_in_child(operation, address_limit=None):
    def action():
        reset_peak_memory()
        before = memory_status("VmRSS")
        seconds, _ = operation()
        return {"seconds": seconds, "peak_bytes": memory_status("VmHWM") - before}
    return run_in_child(action, address_limit=address_limit)


def repeats(first_seconds):
    if first_seconds < SHORT_CALL_SECONDS:
        return SHORT_CALL_REPEATS
    return REPEATS if first_seconds <= REPEAT_LIMIT_SECONDS else 2


def measure_each_in_child(operation):
    """measure() for an operation that leaks what it makes: every run in its own child, no value."""
    runs = []
    peak = None
    for _ in range(REPEATS):
        try:
            run = measure_in_child(operation)
        except ChildFailure as failure:
            return {"error": str(failure)}
        runs.append(run["seconds"])
        peak = run["peak_bytes"] if peak is None else min(peak, run["peak_bytes"])
    return {"best": min(runs), "runs": runs, "peak_bytes": peak}


def measure(operation, address_limit=None):
    """({"best", "runs", "peak_bytes"} or {"error"}, the last run's value or None).

    `operation` returns (seconds, value); the value of one run is dropped
    before the next run starts.
    """
    try:
        first = measure_in_child(operation, address_limit)
    except ChildFailure as failure:
        return {"error": str(failure)}, None
    runs = [first["seconds"]]
    value = None
    for _ in range(repeats(first["seconds"]) - 1):
        value = None
        gc.collect()
        seconds, value = operation()
        runs.append(seconds)
    return {"best": min(runs), "runs": runs, "peak_bytes": first["peak_bytes"]}, value

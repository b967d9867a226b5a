"""One call under an address-space cap, in a process of its own, and how it ended.

    capped_call.py HEADROOM OPERATION PATH         convert_from_json, convert_to_json or load
    capped_call.py HEADROOM cli ARGUMENT...        the morvex-bullet command line

The input is read (and the command line imported) first, and a call other than the command
line's is made in a new thread, started first; then the soft RLIMIT_AS is set to the address
space held at that moment plus HEADROOM bytes (none for HEADROOM -1), the call runs, and the
limit is lifted again before anything is reported. The report is one JSON line on standard
output: the outcome ("result", or the exception's type and message), a digest of the result,
the address space held before the call and how much more the process held at its peak. The
command line's own exit status and standard error are the process's.
"""
import hashlib
import json
import resource
import sys
import threading

import _morvex_bullet_api as module
import morvex_bullet
from morvex_bullet import command_line

from address_caps import process_status


def prepared_call(operation, arguments):
    if operation == "cli":
        return lambda: command_line.main(arguments)
    path, = arguments
    if operation == "load":
        return in_new_thread(lambda: morvex_bullet.load(path))
    if operation == "convert_from_json":
        document = morvex_bullet.load(path)
        return in_new_thread(lambda: module.convert_from_json(document))
    with open(path, "rb") as source:
        data = source.read()
    return in_new_thread(lambda: module.convert_to_json(data))


def in_new_thread(call):
    """The call, made in a thread that is started now and waits to be told to go: whatever
    the thread first allocates for itself (the C++ runtime's exception state among it) comes
    under the cap."""
    go = threading.Event()
    outcome = {}

    def run():
        go.wait()
        try:
            outcome["value"] = call()
        except Exception as error:
            outcome["error"] = error

    thread = threading.Thread(target=run)
    thread.start()

    def made():
        go.set()
        thread.join()
        if "error" in outcome:
            raise outcome["error"]
        return outcome["value"]
    return made


def digest(value):
    if isinstance(value, bytes):
        return hashlib.sha256(value).hexdigest()
    return hashlib.sha256(json.dumps(value, sort_keys=True).encode()).hexdigest()


def capped(call, operation):
    """The call's value, or the report of the exception it raised. The command line's
    exceptions go on, as they would from the command."""
    if operation == "cli":
        return call(), None
    try:
        return call(), None
    except Exception as error:
        return None, {"outcome": type(error).__name__, "message": str(error)}


def main(headroom, operation, arguments):
    call = prepared_call(operation, arguments)
    _, hard = resource.getrlimit(resource.RLIMIT_AS)
    before = process_status("VmSize")
    if headroom >= 0:
        resource.setrlimit(resource.RLIMIT_AS, (before + headroom, hard))
    try:
        value, report = capped(call, operation)
    finally:
        resource.setrlimit(resource.RLIMIT_AS, (hard, hard))
    if report is None:
        report = {"outcome": "result", "status": value} if operation == "cli" else \
            {"outcome": "result", "digest": digest(value)}
    report["held"] = before
    report["need"] = process_status("VmPeak") - before
    print(json.dumps(report))
    return report.get("status", 0)


if __name__ == "__main__":
    sys.exit(main(int(sys.argv[1]), sys.argv[2], sys.argv[3:]))

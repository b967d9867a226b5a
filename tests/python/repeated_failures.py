"""Conversions that run out of memory again and again, in one process: what each call leaves
behind shows as resident memory that grows with the failures.

    repeated_failures.py BUILD BODIES FAILURES

Each call of a chained-box scene of BODIES bodies, in both directions, runs under a cap of
the address space the process holds at that moment plus a headroom, the headrooms taking
turns so that calls fail at different points. It prints, per direction, the count of each
outcome and the resident memory after the first tenth of the calls and after all of them.
"""
import collections
import ctypes
import os
import resource
import sys

from address_caps import chain_document, process_status

MB = 2 ** 20
HEADROOMS = [0, MB // 16, MB // 4, MB, 2 * MB, 3 * MB, 4 * MB]


def capped_outcome(call, headroom):
    # Memory the allocator holds free would let the call run past the cap.
    ctypes.CDLL(None).malloc_trim(0)
    _, hard = resource.getrlimit(resource.RLIMIT_AS)
    resource.setrlimit(resource.RLIMIT_AS, (process_status("VmSize") + headroom, hard))
    try:
        call()
        return "result"
    except MemoryError:
        return "MemoryError"
    finally:
        resource.setrlimit(resource.RLIMIT_AS, (hard, hard))


def repeated(call, count):
    outcomes = collections.Counter()
    resident = []
    for index in range(count):
        outcomes[capped_outcome(call, HEADROOMS[index % len(HEADROOMS)])] += 1
        if index + 1 in (count // 10, count):
            ctypes.CDLL(None).malloc_trim(0)
            resident.append(process_status("VmRSS"))
    return outcomes, resident


def main(build_dir, bodies, count):
    sys.path[:0] = [build_dir, os.path.join(build_dir, "src")]
    import _morvex_bullet_api as module
    document = chain_document(bodies)
    data = module.convert_from_json(document)
    for name, call in (("convert_from_json", lambda: module.convert_from_json(document)),
                       ("convert_to_json", lambda: module.convert_to_json(data))):
        outcomes, (after_tenth, after_all) = repeated(call, count)
        print("%s, %d bodies, %d calls under caps: %d MemoryError, %d results; resident %.2f MB after %d calls, "
              "%.2f MB after %d (%+.2f MB)" % (
                  name, bodies, count, outcomes["MemoryError"], outcomes["result"], after_tenth / MB, count // 10,
                  after_all / MB, count, (after_all - after_tenth) / MB), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])))

"""One call of the package in a child process with a timeout, and optionally an address-space
cap: calls that crash or never end on today's inputs cannot stop the suite.

    in_child(call, argument, address_headroom=None) -> ("result", value) or (exception type, message)

call is "to_gltf" (a document; the GLB's hex), "to_gltf_text" (the glTF JSON text), "from_gltf"
(the hex of a file's bytes, with argument [hex, keyword arguments]) or "cli" (the command line's
arguments; its exit status). With address_headroom the child may hold that many bytes more than
when the call starts."""
import json
import subprocess
import sys

from conftest import BUILD_DIR, PACKAGE_PARENT

CHILD_SECONDS = 120

CHILD = """
import json, re, resource, sys
import morvex_bullet
from morvex_bullet import command_line

def address_space():
    with open("/proc/self/status") as status:
        return 1024 * int(re.search(r"^VmSize:\\s+(\\d+) kB", status.read(), re.MULTILINE).group(1))

call, argument, headroom = json.loads(sys.stdin.read())
if headroom is not None:
    resource.setrlimit(resource.RLIMIT_AS, (address_space() + headroom, resource.RLIM_INFINITY))
try:
    if call == "to_gltf":
        result = morvex_bullet.to_gltf(argument).hex()
    elif call == "to_gltf_text":
        result = morvex_bullet.gltf_of(argument, binary=False).decode()
    elif call == "from_gltf":
        data, options = argument
        result = morvex_bullet.from_gltf(bytes.fromhex(data), **options)
    else:
        result = command_line.main(argument)
    outcome = ["result", result]
except (ValueError, TypeError, MemoryError) as error:
    outcome = [type(error).__name__, str(error)]
resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
print(json.dumps(outcome))
"""


def in_child(call, argument, address_headroom=None):
    environment = {"PYTHONPATH": ":".join([BUILD_DIR, PACKAGE_PARENT]), "PATH": "/usr/bin:/bin"}
    child = subprocess.run([sys.executable, "-c", CHILD], input=json.dumps([call, argument, address_headroom]).encode(),
                           capture_output=True, env=environment, timeout=CHILD_SECONDS)
    assert child.returncode == 0, child.stderr.decode()
    return tuple(json.loads(child.stdout))

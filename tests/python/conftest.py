"""Makes the tests import the module and the package of the build tree, never an installed copy."""
import os
import sys

BUILD_DIR = os.path.abspath(
    os.environ.get("MORVEX_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build")))
PACKAGE_PARENT = os.path.join(BUILD_DIR, "src")
sys.path[:0] = [BUILD_DIR, PACKAGE_PARENT]

import _morvex_bullet_api  # noqa: E402
import morvex_bullet  # noqa: E402

if os.path.dirname(os.path.abspath(_morvex_bullet_api.__file__)) != BUILD_DIR:
    raise RuntimeError("imported %s instead of the module built in %s" % (_morvex_bullet_api.__file__, BUILD_DIR))
if os.path.dirname(os.path.dirname(os.path.abspath(morvex_bullet.__file__))) != PACKAGE_PARENT:
    raise RuntimeError("imported %s instead of the package copied to %s" % (morvex_bullet.__file__, PACKAGE_PARENT))

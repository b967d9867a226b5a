"""Makes the tests import the module of the build tree, never an installed copy."""
import os
import sys

BUILD_DIR = os.path.abspath(
    os.environ.get("MORVEX_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build")))
sys.path.insert(0, BUILD_DIR)

import _morvex_bullet_api  # noqa: E402

if os.path.dirname(os.path.abspath(_morvex_bullet_api.__file__)) != BUILD_DIR:
    raise RuntimeError("imported %s instead of the module built in %s" % (_morvex_bullet_api.__file__, BUILD_DIR))

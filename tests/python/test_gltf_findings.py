"""The glTF fuzzer's findings, merged to the inputs that cover what they all cover
(tests/corpus/gltf-findings). Each once crashed, hung or failed the fuzzer's round trip; each
now raises a ValueError (or MemoryError), or reads and comes back the same through glTF. As in
the fuzzer, an input of odd length is read with skip_unsupported, a multiple of four written
back as GLB and any other as glTF JSON."""
import json
import os
import warnings

import pytest

import morvex_bullet

FINDINGS_DIR = os.path.join(os.path.dirname(__file__), "..", "corpus", "gltf-findings")
FINDINGS = sorted(os.listdir(FINDINGS_DIR))


@pytest.mark.parametrize("name", FINDINGS)
def test_finding(name):
    with open(os.path.join(FINDINGS_DIR, name), "rb") as source:
        data = source.read()
    skip_unsupported = len(data) % 2 == 1
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", morvex_bullet.LeftOutWarning)
        try:
            document = morvex_bullet.from_gltf(data, skip_unsupported=skip_unsupported)
        except (ValueError, MemoryError):
            return
        written = morvex_bullet._core.convert_to_gltf(document, binary=len(data) % 4 < 2)
        assert json.dumps(morvex_bullet.from_gltf(written)) == json.dumps(document)

"""Out of memory at any point of a conversion is a MemoryError: each call and command over a
20,000-body scene under every cap of a sweep (address_caps.py; `make address-caps` sweeps
100,000 bodies)."""
import pytest

from address_caps import SWEEPS, run_sweep, write_scene
from conftest import BUILD_DIR

BODIES = 20000


@pytest.fixture(scope="module")
def scene_directory(tmp_path_factory):
    directory = str(tmp_path_factory.mktemp("address-caps"))
    write_scene(directory, BODIES)
    return directory


@pytest.mark.parametrize("name", SWEEPS)
def test_every_cap_ends_with_the_result_or_a_memory_error(scene_directory, name):
    sweep = run_sweep(BUILD_DIR, scene_directory, name)
    assert sweep.faults == []
    kinds = sweep.kinds()
    # The sweep reaches both ends: caps the call fails under and the cap it needs.
    assert kinds[0] == "MemoryError" and kinds[-1] == "result"

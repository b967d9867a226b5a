"""convert_files: every file on its own, in order, through processes, threads or a dask cluster."""
import concurrent.futures
import json
import os
import subprocess
import sys

import pytest

import _morvex_bullet_api as module
import morvex_bullet
from morvex_bullet import Outcome, json_text
from scene_files import BUILD_DIR, EXAMPLES, PACKAGE_PARENT, SOURCE_DIR, fixture_names, fixture_path


def batch_inputs(tmp_path):
    """The examples, a document the module refuses, a file that is not JSON and a missing file."""
    refused = tmp_path / "refused.json"
    refused.write_text(json.dumps({"bodies": {"crate": {"type": "dynamic"}}, "constraints": {}}))
    broken = tmp_path / "broken.json"
    broken.write_text('{"bodies": ')
    return EXAMPLES + [str(refused), str(broken), str(tmp_path / "missing.json")]


def expected_outcomes(paths, out_dir):
    outcomes = []
    for path in paths[:len(EXAMPLES)]:
        name = os.path.splitext(os.path.basename(path))[0] + ".bullet"
        outcomes.append(Outcome(path, os.path.join(out_dir, name), None, len(morvex_bullet.load(path)["bodies"])))
    return outcomes + [
        Outcome(paths[-3], None, "/bodies/crate: Required element 'mass' not found", 0),
        Outcome(paths[-2], None, "not JSON text (line 1, column 12): Expecting value", 0),
        Outcome(paths[-1], None, "No such file or directory", 0),
    ]


def assert_converted(outcomes, out_dir):
    assert sorted(os.listdir(out_dir)) == sorted(os.path.basename(o.output) for o in outcomes if o.output)
    for outcome in outcomes:
        if outcome.output:
            with open(outcome.output, "rb") as written:
                assert written.read() == module.convert_from_json(morvex_bullet.load(outcome.source))


def test_a_batch_on_the_default_pool_goes_on_past_failures(tmp_path):
    paths = batch_inputs(tmp_path)
    out_dir = str(tmp_path / "new" / "out")
    outcomes = morvex_bullet.convert_files(paths, out_dir)
    assert outcomes == expected_outcomes(paths, out_dir)
    assert_converted(outcomes, out_dir)


def test_bullet_files_to_json_through_a_thread_pool(tmp_path):
    names = fixture_names("document")[:6] + fixture_names("error")[:1]
    paths = [fixture_path(name) for name in names]
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        outcomes = morvex_bullet.convert_files(paths, str(tmp_path), to="json", executor=pool, schema="physics-01")
    assert [outcome.source for outcome in outcomes] == paths
    for outcome in outcomes[:-1]:
        with open(outcome.source, "rb") as source:
            document = module.convert_to_json(source.read())
        with open(outcome.output, "rb") as written:
            assert written.read() == (json_text.dumps(document) + "\n").encode()
        assert outcome.bodies == len(document["bodies"]) and outcome.error is None
    assert outcomes[-1].output is None and outcomes[-1].error


def test_inputs_that_would_write_one_output_convert_once(tmp_path):
    (tmp_path / "a").mkdir()
    (tmp_path / "b").mkdir()
    first, second = str(tmp_path / "a" / "scene.json"), str(tmp_path / "b" / "scene.json")
    for path in (first, second):
        with open(path, "w") as output:
            json.dump({"bodies": {}, "constraints": {}}, output)
    out_dir = str(tmp_path / "out")
    os.mkdir(out_dir)
    target = os.path.join(out_dir, "scene.bullet")
    assert morvex_bullet.convert_files([first, second], out_dir) == [
        Outcome(first, target, None, 0), Outcome(second, None, "same output %s as an earlier file" % target, 0)]


def test_an_unknown_target_format_is_refused():
    with pytest.raises(ValueError) as raised:
        morvex_bullet.convert_files([], ".", to="yaml")
    assert str(raised.value) == "to must be 'bullet', 'json' or 'gltf', not 'yaml'"


def test_a_batch_on_a_dask_cluster_of_two_worker_processes(tmp_path):
    import distributed
    paths = batch_inputs(tmp_path)
    out_dir = str(tmp_path / "out")
    os.mkdir(out_dir)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            worker_pids = set(client.run(os.getpid).values())
            outcomes = morvex_bullet.convert_files(paths, out_dir, executor=client.get_executor())
    assert len(worker_pids) == 2 and os.getpid() not in worker_pids
    assert outcomes == expected_outcomes(paths, out_dir)
    assert_converted(outcomes, out_dir)


def test_the_dask_example_script_runs_as_it_is(tmp_path):
    paths = batch_inputs(tmp_path)
    out_dir = str(tmp_path / "out")
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([BUILD_DIR, PACKAGE_PARENT]))
    result = subprocess.run([sys.executable, os.path.join(SOURCE_DIR, "examples", "dask_batch.py"), out_dir] + paths,
                            capture_output=True, env=environment, timeout=120)
    outcomes = expected_outcomes(paths, out_dir)
    assert (result.returncode, result.stdout.decode()) == (
        1, "".join("%s %s\n" % (outcome.source, outcome.output or outcome.error) for outcome in outcomes))
    assert_converted(outcomes, out_dir)


class FailingFor(concurrent.futures.Executor):
    """Runs each conversion on pool, but for the source `fatal` runs `fatal_call` instead."""

    def __init__(self, pool, fatal, fatal_call):
        self.pool, self.fatal, self.fatal_call = pool, fatal, fatal_call

    def submit(self, fn, *args, **kwargs):
        if args[0] == self.fatal:
            return self.pool.submit(*self.fatal_call)
        return self.pool.submit(fn, *args, **kwargs)


class KilledWorker(Exception):
    """What dask raises for a task whose workers kept dying."""


def kill_worker():
    raise KilledWorker("worker lost")


def test_a_conversion_that_raises_in_the_executor_fails_that_file_only(tmp_path):
    paths = EXAMPLES[:3]
    out_dir = str(tmp_path)
    with concurrent.futures.ThreadPoolExecutor(1) as pool:
        executor = FailingFor(pool, paths[1], (kill_worker,))
        outcomes = morvex_bullet.convert_files(paths, out_dir, executor=executor)
    expected = expected_outcomes(paths, out_dir)
    assert outcomes == [expected[0], Outcome(paths[1], None, "conversion did not finish: worker lost", 0), expected[2]]
    assert_converted(outcomes, out_dir)


def test_a_worker_process_that_dies_fails_its_file_and_those_after_it(tmp_path):
    paths = EXAMPLES[:3]
    with concurrent.futures.ProcessPoolExecutor(1) as pool:
        executor = FailingFor(pool, paths[0], (os._exit, 1))
        outcomes = morvex_bullet.convert_files(paths, str(tmp_path), executor=executor)
    message = ("conversion did not finish: A process in the process pool was terminated abruptly "
               "while the future was running or pending.")
    assert outcomes == [Outcome(path, None, message, 0) for path in paths]
    assert os.listdir(str(tmp_path)) == []


def test_one_path_as_a_str_is_refused():
    with pytest.raises(TypeError) as raised:
        morvex_bullet.convert_files(EXAMPLES[0], ".")
    assert str(raised.value) == "paths must be a list of paths, not one path as a str"

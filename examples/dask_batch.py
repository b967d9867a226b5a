"""Converts scene documents to .bullet files on a dask.distributed cluster:

    python3 examples/dask_batch.py OUT_DIR SCENE.json...

prints each input with its output or its error, and exits with 1 when one failed.
It starts a cluster of two worker processes on this machine; for a running
cluster, give its scheduler's address instead: Client("scheduler.example:8786").
The workers need the package installed and the paths visible (a shared file system).
"""
import sys

from distributed import Client, LocalCluster

import morvex_bullet

# Each worker process starts by importing this file: without the guard, it
# would start a cluster of its own while starting up, fail, and be restarted
# without end.
if __name__ == "__main__":
    out_dir, paths = sys.argv[1], sys.argv[2:]
    with LocalCluster(n_workers=2, threads_per_worker=1, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        outcomes = morvex_bullet.convert_files(paths, out_dir, executor=client.get_executor())
    for outcome in outcomes:
        print(outcome.source, outcome.output or outcome.error)
    sys.exit(1 if any(outcome.error for outcome in outcomes) else 0)

#!/usr/bin/python3
"""gambix-cluster on a local Dask cluster against gambix alone, on one machine.

    /usr/bin/python3 bench/bench_cluster.py GAMBIX DATABASE [--workers N]
        [--task-size SIZE] [--runs N] [--player NAME] [--results FILE]

Starts a scheduler and N workers (default 3; separate processes on
127.0.0.1, one task at a time each) and runs STATS, FILTER player=NAME and
SETECOALL (against the corpora's eco.pgn) of DATABASE with gambix alone (on
every core) and through gambix-cluster (each task's gambix on cores / N
threads, so that both sides use the machine's cores), RUNS times each
(default 1), in a fresh folder of its own with the database linked in. The
outputs of the two sides must be the same bytes (elapsed time masked).

A row shows the wall time of each side (the cluster's: the client's run of
plan, tasks and merge, through a client already connected), their ratio,
the plan, tasks and merge steps of the cluster run, and its tasks. The
per-task overhead is measured apart: STATS of a medium corpus file cut into
tasks of 64 KiB, against the same file as one task; and the whole
gambix-cluster command of one small task (Python, Dask, the connection).
The closing lines estimate 1,000,000,000 games on 10 and 100 hosts like
this one from the steps measured, scaled by the games: the plan and the
merge run on one worker whatever the hosts (they hold fixed costs too,
which scaling overstates on a small database), the tasks spread over the
hosts.

Not part of make test. Reads DATABASE only (the outputs go to the run's
folder, removed afterwards).
"""

from __future__ import annotations

import argparse
import datetime
import io
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
PYTHON = "/usr/bin/python3"
ELAPSED = re.compile(rb"Time elapsed: [0-9]+:[0-9]{2}:[0-9]{2}")
SETPRIV = shutil.which("setpriv")


def free_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_cluster(folder: str, workers: int, threads: int) -> tuple[str, list]:
    port = free_port()
    address = f"tcp://127.0.0.1:{port}"
    guard = [SETPRIV, "--pdeathsig", "KILL", "--"] if SETPRIV else []
    processes = []

    def start(args, cwd, env=None):
        os.makedirs(cwd, exist_ok=True)
        processes.append(subprocess.Popen([*guard, *args], cwd=cwd, env=env,
                                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL, start_new_session=True))

    start([PYTHON, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port",
           str(port), "--no-dashboard"], os.path.join(folder, "scheduler"))
    for n in range(workers):
        cwd = os.path.join(folder, f"worker{n}")
        start([PYTHON, "-m", "distributed.cli.dask_worker", address, "--nthreads", "1",
               "--no-nanny", "--no-dashboard", "--host", "127.0.0.1", "--local-directory", cwd],
              cwd, env=dict(os.environ, GAMBIX_THREADS=str(threads)))
    import distributed

    with distributed.Client(address, timeout=30, set_as_default=False) as client:
        client.wait_for_workers(workers, timeout=60)
    return address, processes


def timed(command: list[str], cwd: str, env=None) -> tuple[float, bytes, bytes, int]:
    started = time.monotonic()
    run = subprocess.run(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, capture_output=True)
    return time.monotonic() - started, run.stdout, run.stderr, run.returncode


def folder_with(base: str, name: str, database: str, eco: str) -> str:
    cwd = tempfile.mkdtemp(prefix=name + "-", dir=base)
    os.symlink(os.path.abspath(database), os.path.join(cwd, "db.pgn"))
    shutil.copy(eco, os.path.join(cwd, "eco.pgn"))
    os.mkdir(os.path.join(cwd, "tmp"))
    return cwd


def files_of(cwd: str) -> dict[str, int]:
    return {n: os.path.getsize(os.path.join(cwd, n)) for n in sorted(os.listdir(cwd))
            if n not in ("db.pgn", "eco.pgn", "tmp")}


def same_files(a: str, b: str) -> bool:
    if files_of(a) != files_of(b):
        return False
    return all(subprocess.run(["cmp", "-s", os.path.join(a, n), os.path.join(b, n)]).returncode == 0
               for n in files_of(a))


def games_in(database: str) -> int:
    """The games of a generated database (its .facts), else counted."""
    try:
        with open(database + ".facts") as f:
            return int(json.load(f)["games"])
    except (OSError, ValueError, KeyError):
        pass
    with open(database, "rb") as f:
        return sum(block.count(b"\n[Event ") for block in iter(lambda: f.read(1 << 24), b""))


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("gambix")
    parser.add_argument("database")
    parser.add_argument("--workers", type=int, default=3)
    parser.add_argument("--task-size", default="64M")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--player", default="Kasparov")
    parser.add_argument("--results")
    options = parser.parse_args()
    gambix = os.path.abspath(options.gambix)
    cores = len(os.sched_getaffinity(0))
    threads = max(1, cores // options.workers)
    unpack = os.path.join(SOURCE, "..", "shared", "corpora", "unpack")
    corpora = subprocess.run(["bash", unpack], capture_output=True, text=True).stdout.strip()
    eco = os.path.join(corpora, "eco", "eco.pgn")
    base = tempfile.mkdtemp(prefix="gambix-bench-cluster-")
    address, processes = start_cluster(os.path.join(base, "cluster"), options.workers, threads)
    env = dict(os.environ, PYTHONPATH=os.path.join(SOURCE, "cluster"), PYTHONDONTWRITEBYTECODE="1",
               TMP="tmp")
    os.environ["TMP"] = "tmp"  # the tasks get the client's TMP
    sys.path.insert(0, os.path.join(SOURCE, "cluster"))
    import distributed
    from gambix_cluster.command_line import parse_size
    from gambix_cluster.run import ClusterRun, StopFlag

    client = distributed.Client(address, timeout=30, set_as_default=False)
    cluster = [PYTHON, "-m", "gambix_cluster", "--scheduler", address, "--gambix", gambix]

    def on_cluster(args, cwd, task_size):
        out, err = io.BytesIO(), io.BytesIO()
        run = ClusterRun(client, gambix, args, cwd, StopFlag())
        started = time.monotonic()
        status = run.run(task_size, out, err)
        return time.monotonic() - started, out.getvalue(), err.getvalue(), status, run.seconds

    task_size = parse_size(options.task_size)
    commands = {
        "STATS": ["-s", "db.pgn"],
        f"FILTER player={options.player}": ["-f", "db.pgn", "out.pgn", f"player={options.player}"],
        "SETECOALL": ["-ea", "db.pgn", "out.pgn", "eco.pgn"],
    }
    lines = [f"# gambix-cluster against gambix alone ({datetime.date.today()})", "",
             f"{os.path.basename(options.database)} ({os.path.getsize(options.database):,} bytes),"
             f" {cores} cores; the cluster: {options.workers} workers on this machine, one task"
             f" each at a time, {threads} gambix threads a task, tasks of {options.task_size}."
             " The cluster's time is the client's run (plan, tasks, merge) with a connected"
             " client; the start of the gambix-cluster command is measured apart.",
             "", "| command | gambix | gambix-cluster | ratio | plan | tasks | merge | tasks run |"
             " same bytes |", "| --- | --- | --- | --- | --- | --- | --- | --- | --- |"]
    status = 0
    steps = {}
    try:
        tasks = subprocess.run([gambix, "--plan", str(task_size), "-s", options.database],
                               capture_output=True).stdout.count(b"\n")
        for name, args in commands.items():
            alone_times, cluster_runs = [], []
            same = True
            for _ in range(options.runs):
                one = folder_with(base, "one", options.database, eco)
                two = folder_with(base, "cluster", options.database, eco)
                a = timed([gambix, *args], one, env=dict(os.environ, TMP="tmp"))
                b = on_cluster(args, two, task_size)
                same = same and (ELAPSED.sub(b"", a[1]), a[2], a[3]) == (
                    ELAPSED.sub(b"", b[1]), b[2], b[3]) and same_files(one, two)
                shutil.rmtree(one)
                shutil.rmtree(two)
                alone_times.append(a[0])
                cluster_runs.append(b)
            alone = min(alone_times)
            cluster_run = min(cluster_runs, key=lambda r: r[0])
            steps[name] = cluster_run[4]
            status |= 0 if same else 1
            lines.append(f"| {name} | {alone:.1f} s | {cluster_run[0]:.1f} s |"
                         f" {cluster_run[0] / alone:.2f}x | {cluster_run[4]['plan']:.1f} s |"
                         f" {cluster_run[4]['tasks']:.1f} s | {cluster_run[4]['merge']:.1f} s |"
                         f" {tasks} | {'yes' if same else 'NO'} |")
            print(lines[-1], flush=True)
        # The cost of a task: one medium file as many small tasks against one task.
        medium = os.path.join(corpora, "medium", "tcec-s01-s05.pgn")
        small = folder_with(base, "overhead", medium, eco)
        many = subprocess.run([gambix, "--plan", "65536", "-s", medium],
                              capture_output=True).stdout.count(b"\n")
        one_task = min(on_cluster(["-s", "db.pgn"], small, 1 << 40)[0] for _ in range(3))
        many_tasks = min(on_cluster(["-s", "db.pgn"], small, 65536)[0] for _ in range(3))
        per_task = max(0.0, (many_tasks - one_task) / max(1, many - 1) * options.workers)
        start = min(timed([*cluster, "--task-size", "1G", "--", "-s", "db.pgn"], small,
                          env=env)[0] for _ in range(3))
        lines += ["", f"Per-task overhead: STATS of {os.path.basename(medium)} as {many} tasks"
                  f" took {many_tasks:.2f} s, as one task {one_task:.2f} s: about"
                  f" {per_task * 1000:.0f} ms of a worker's time per task ({options.workers}"
                  f" workers). The whole gambix-cluster command of one small task:"
                  f" {start:.2f} s (Python and Dask start, connection, plan, task, merge).", ""]
        games = games_in(options.database)
        scale = 1_000_000_000 / games
        for name in commands:
            plan, work, merge = (steps[name][k] * scale for k in ("plan", "tasks", "merge"))
            for hosts in (10, 100):
                estimate = plan + work / hosts + merge
                lines.append(f"- {name}: 1,000,000,000 games on {hosts} hosts like this one:"
                             f" about {estimate / 60:.0f} min (plan {plan / 60:.1f} min and merge"
                             f" {merge / 60:.1f} min, both on one worker; tasks"
                             f" {work / hosts / 60:.1f} min)")
        print("\n".join(lines[-8:]))
        client.close()
    finally:
        for process in processes:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()
        shutil.rmtree(base, ignore_errors=True)
    if options.results:
        with open(options.results, "w") as f:
            f.write("\n".join(lines) + "\n")
    return status


if __name__ == "__main__":
    sys.exit(main())

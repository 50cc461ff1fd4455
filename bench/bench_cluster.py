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

A row shows the wall time of each side, their ratio, and the tasks of the
cluster run. The per-task overhead is measured apart: STATS of a small
file cut into many tiny tasks, against the same file as one task, gives
the cost of a task that does (almost) nothing, from the plan to the merge.
The closing lines estimate the time of 1,000,000,000 games on 10 and 100
hosts from those figures: the cluster's throughput per host (games per
second of the measured cluster run, over the workers' share of one host),
plus the overhead of the tasks spread over the hosts, plus the merge.

Not part of make test. Reads DATABASE only (the outputs go to the run's
folder, removed afterwards).
"""

from __future__ import annotations

import argparse
import datetime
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
    cluster = [PYTHON, "-m", "gambix_cluster", "--scheduler", address, "--gambix", gambix]
    commands = {
        "STATS": ["-s", "db.pgn"],
        f"FILTER player={options.player}": ["-f", "db.pgn", "out.pgn", f"player={options.player}"],
        "SETECOALL": ["-ea", "db.pgn", "out.pgn", "eco.pgn"],
    }
    lines = [f"# gambix-cluster against gambix alone ({datetime.date.today()})", "",
             f"{os.path.basename(options.database)} ({os.path.getsize(options.database):,} bytes),"
             f" {cores} cores; the cluster: {options.workers} workers on this machine, one task"
             f" each at a time, {threads} gambix threads a task, tasks of {options.task_size}.",
             "", "| command | gambix | gambix-cluster | ratio | tasks | same bytes |",
             "| --- | --- | --- | --- | --- | --- |"]
    status = 0
    try:
        tasks = subprocess.run([gambix, "--plan", options.task_size, "-s", options.database],
                               capture_output=True).stdout.count(b"\n")
        for name, args in commands.items():
            alone_times, cluster_times, same = [], [], True
            for _ in range(options.runs):
                one = folder_with(base, "one", options.database, eco)
                two = folder_with(base, "cluster", options.database, eco)
                a = timed([gambix, *args], one, env=dict(os.environ, TMP="tmp"))
                b = timed([*cluster, "--task-size", options.task_size, "--", *args], two, env=env)
                alone_times.append(a[0])
                cluster_times.append(b[0])
                same = same and (ELAPSED.sub(b"", a[1]), a[2], a[3]) == (
                    ELAPSED.sub(b"", b[1]), b[2], b[3]) and same_files(one, two)
                shutil.rmtree(one)
                shutil.rmtree(two)
            alone, on_cluster = min(alone_times), min(cluster_times)
            status |= 0 if same else 1
            lines.append(f"| {name} | {alone:.1f} s | {on_cluster:.1f} s |"
                         f" {on_cluster / alone:.2f}x | {tasks} | {'yes' if same else 'NO'} |")
            print(lines[-1], flush=True)
        # The cost of a task: many tiny tasks against one.
        sample = os.path.join(SOURCE, "examples", "sample.pgn")
        small = folder_with(base, "overhead", sample, eco)
        one_task = timed([*cluster, "--task-size", "1G", "--", "-s", "db.pgn"], small, env=env)[0]
        many = subprocess.run([gambix, "--plan", "256", "-s", sample],
                              capture_output=True).stdout.count(b"\n")
        many_tasks = timed([*cluster, "--task-size", "256", "--", "-s", "db.pgn"], small,
                           env=env)[0]
        if many < 2:
            print("this gambix plans a file as one task: no per-task overhead to measure")
            per_task = 0.0
        else:
            per_task = (many_tasks - one_task) / (many - 1) * options.workers
        lines += ["", f"Per-task overhead: {many} tiny tasks took {many_tasks:.2f} s, one task"
                  f" {one_task:.2f} s (the client's start, connection, plan and merge): about"
                  f" {per_task * 1000:.0f} ms of a worker's time per task"
                  f" ({options.workers} workers)."]
        games = games_in(options.database)
        size = os.path.getsize(options.database)
        for name in commands:
            row = next(line for line in lines if line.startswith(f"| {name} |"))
            seconds = float(row.split("|")[3].strip().rstrip(" s"))
            # One host is the whole machine: the measured run is one host's rate.
            rate = games / seconds
            task_bytes = size / max(1, tasks)
            billion = 1_000_000_000
            task_count = billion * (size / games) / task_bytes
            for hosts in (10, 100):
                estimate = billion / (rate * hosts) + task_count * per_task / (hosts * options.workers)
                lines.append(f"- {name}: 1,000,000,000 games on {hosts} hosts like this one:"
                             f" about {estimate / 60:.0f} min ({rate:,.0f} games/s a host,"
                             f" {task_count:,.0f} tasks)")
        print("\n".join(lines[-7:]))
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

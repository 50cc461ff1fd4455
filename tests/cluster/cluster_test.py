"""gambix-cluster on a Dask cluster of its own, against gambix on one machine.

    cluster_test.py GAMBIX SOURCE_DIR [SANITIZED]

Starts a scheduler and three workers (separate processes on 127.0.0.1, free
ports, each in a working folder of its own) and checks, byte for byte with
the elapsed time masked, that every carried command on every corpus file
gives through the cluster the standard output, standard error, exit status
and files of `gambix ARGS...`; then the faults: commands that are not
carried, a scheduler that cannot be reached, outputs that cannot be
created, a worker without the gambix binary or without the database, Ctrl-C
on the client, and a worker killed while it runs a task. Every process it
starts ends with it, however it ends.

With SANITIZED 1 (a sanitizer build, where every gambix process starts
slowly) the corpus comparisons take the files of tricky/kokopu alone and
the killed worker a medium file; the shipped binary's run takes them all.

Exit status 77 (skipped, with a notice) where /usr/bin/python3 has no Dask
(outside CI);
the corpus comparisons skip with a notice where the corpora are absent.
"""

from __future__ import annotations

import concurrent.futures
import contextlib
import io
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

GAMBIX = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])
SANITIZED = len(sys.argv) > 3 and sys.argv[3] == "1"
sys.path.insert(0, os.path.join(SOURCE, "cluster"))
sys.dont_write_bytecode = True

try:
    import distributed
except ImportError:
    # CI runs every step: there a missing Dask fails.
    if os.environ.get("CI") == "true":
        print("cluster tests cannot run: /usr/bin/python3 cannot import distributed")
        sys.exit(1)
    print("cluster tests skipped: /usr/bin/python3 cannot import distributed (python3-distributed)")
    sys.exit(77)

from gambix_cluster.run import ClusterFailure, ClusterRun, StopFlag  # noqa: E402

PYTHON = "/usr/bin/python3"
SETPRIV = shutil.which("setpriv")
ELAPSED = re.compile(rb"Time elapsed: [0-9]+:[0-9]{2}:[0-9]{2}")
failures: list[str] = []


def fail(text: str) -> None:
    failures.append(text)
    print("FAIL:", text, flush=True)


def free_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Processes:
    """The daemons of the test: each in a session of its own, ended by the
    kernel if the test dies (setpriv), and by stop_all otherwise."""

    def __init__(self, folder: str):
        self.folder = folder
        self.running: list[subprocess.Popen] = []
        self.by_name: dict[str, subprocess.Popen] = {}

    def start(self, args: list[str], cwd: str, name: str, env=None, prefix=()) -> subprocess.Popen:
        os.makedirs(cwd, exist_ok=True)
        guard = [SETPRIV, "--pdeathsig", "KILL", "--"] if SETPRIV else []
        log = open(os.path.join(self.folder, name + ".log"), "wb")
        process = subprocess.Popen(
            [*prefix, *guard, *args],
            cwd=cwd,
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=log,
            stderr=subprocess.STDOUT,
            start_new_session=True,
        )
        log.close()
        self.running.append(process)
        self.by_name[name] = process
        return process

    def stop_all(self) -> None:
        for process in self.running:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(process.pid, signal.SIGKILL)
        for process in self.running:
            process.wait()


def start_cluster(processes: Processes, name: str, workers: list[dict]) -> str:
    """A scheduler and the workers described (env, prefix), each in a folder
    of its own; returns the scheduler's address once they have all joined."""
    port = free_port()
    address = f"tcp://127.0.0.1:{port}"
    base = os.path.join(processes.folder, name)
    processes.start(
        [PYTHON, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port",
         str(port), "--no-dashboard"],
        os.path.join(base, "scheduler"), f"{name}-scheduler")
    for n, worker in enumerate(workers):
        folder = os.path.join(base, f"worker{n}")
        processes.start(
            [PYTHON, "-m", "distributed.cli.dask_worker", address, "--nthreads", "2",
             "--no-nanny", "--no-dashboard", "--host", "127.0.0.1", "--name", f"{name}-worker{n}",
             "--local-directory", folder],
            folder, f"{name}-worker{n}", env=worker.get("env"), prefix=worker.get("prefix", ()))
    with distributed.Client(address, timeout=30, set_as_default=False) as client:
        client.wait_for_workers(len(workers), timeout=60)
    return address


def gambix_cluster(args: list[str], cwd: str, timeout: float = 120, **popen):
    """The command gambix-cluster ARGS..., from the source tree."""
    env = dict(os.environ, PYTHONPATH=os.path.join(SOURCE, "cluster"), PYTHONDONTWRITEBYTECODE="1")
    return subprocess.run(
        [PYTHON, "-m", "gambix_cluster", "--gambix", GAMBIX, *args],
        cwd=cwd, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout, **popen)


def tree(folder: str) -> dict[str, bytes]:
    """Every file and link under folder, by relative path: its bytes, or
    where a link points."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            key = os.path.relpath(path, folder)
            if os.path.islink(path):
                found[key] = b"-> " + os.readlink(path).encode()
            elif os.path.isfile(path):
                with open(path, "rb") as f:
                    found[key] = f.read()
            else:
                found[key] = b"(folder)"
    return found


# The small files the commands name, made in every working folder.
AUXILIARY = ("tmp", "eco.pgn", "moves.pgn")


def input_name(name: str) -> str:
    """The name an input is linked in under: never one of the auxiliary
    files, which are written in place (writing one through a link would
    change the corpus)."""
    return "db-" + name if name in AUXILIARY else name


def prepare(folder: str, inputs: dict[str, str], corpora: str | None) -> None:
    """A working folder: TMP's folder, the small files the commands name
    (made anew, never through a link), and the inputs linked in."""
    os.makedirs(os.path.join(folder, "tmp"))
    if corpora:
        with open(os.path.join(corpora, "eco", "eco.pgn"), "rb") as source:
            with open(os.path.join(folder, "eco.pgn"), "xb") as copy:
                shutil.copyfileobj(source, copy)
    with open(os.path.join(folder, "moves.pgn"), "x") as f:
        f.write('[Event "?"]\n\n1. e4 c5 2. Nf3 *\n')
    for name, target in inputs.items():
        os.symlink(target, os.path.join(folder, name))


def one_machine(args: list[str], cwd: str) -> tuple[bytes, bytes, int]:
    run = subprocess.run([GAMBIX, *args], cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True)
    return run.stdout, run.stderr, run.returncode


def on_cluster(client, args: list[str], cwd: str, task_size: int) -> tuple[bytes, bytes, int]:
    out, err = io.BytesIO(), io.BytesIO()
    try:
        status = ClusterRun(client, GAMBIX, args, cwd, StopFlag()).run(task_size, out, err)
    except ClusterFailure as failure:
        return out.getvalue(), err.getvalue() + f"gambix-cluster: {failure}\n".encode(), 1
    return out.getvalue(), err.getvalue(), status


def same_as_one_machine(client, label: str, args: list[str], inputs: dict[str, str],
                        task_size: int, corpora: str | None, folder: str, before=None) -> bool:
    """Runs args with gambix and through the cluster in two fresh folders
    and tells every difference; True when there is none."""
    sides = {}
    for side in ("one", "cluster"):
        cwd = os.path.join(folder, side)
        prepare(cwd, inputs, corpora)
        if before:
            before(cwd)
        if side == "one":
            result = one_machine(args, cwd)
        else:
            result = on_cluster(client, args, cwd, task_size)
        # With --json or "-" as output the elapsed time is on standard error.
        sides[side] = (ELAPSED.sub(b"Time elapsed: MASKED", result[0]),
                       ELAPSED.sub(b"Time elapsed: MASKED", result[1]), result[2], tree(cwd))
    one, cluster = sides["one"], sides["cluster"]
    ok = True
    for what, a, b in zip(("standard output", "standard error", "status", "files"), one, cluster):
        if a != b:
            ok = False
            detail = ""
            if what == "files":
                detail = ": " + ", ".join(sorted(k for k in set(a) | set(b) if a.get(k) != b.get(k)))
            elif what == "status":
                detail = f": {a} != {b}"
            else:
                detail = f": {a[-300:]!r} != {b[-300:]!r}"
            fail(f"{label}: {what} differs{detail}")
    shutil.rmtree(folder)
    return ok


# The carried commands, DB the database as typed.
COMMANDS = {
    "STATS": ["-s", "DB"],
    "FILTER": ["-f", "DB", "out.pgn", "ECO=B20-B99"],
    "FILTERMANY": ["-f", "DB", "out.pgn", "player=Kasparov+Carlsen", "moves=moves.pgn"],
    "SETECO": ["-e", "DB", "out.pgn", "eco.pgn"],
    "SETECOALL": ["-ea", "DB", "out.pgn", "eco.pgn"],
    "TEST": ["-t", "DB", "out.txt"],
    "VALIDATE": ["-v", "DB", "report.txt"],
}


def task_size_for(size: int) -> int:
    """Several tasks for every file, small or large."""
    return max(256, size // 5)


def corpus_files(corpora: str) -> list[str]:
    files = []
    for part in (["tricky/kokopu"] if SANITIZED else ["medium", "tricky", "large"]):
        for root, _, names in os.walk(os.path.join(corpora, part)):
            files += [os.path.join(root, n) for n in names]
    return sorted(files)


def check_corpora(client, corpora: str, scratch: str) -> None:
    jobs = []
    for path in corpus_files(corpora):
        name = input_name(os.path.basename(path))
        for command, template in COMMANDS.items():
            args = [name if a == "DB" else a for a in template]
            jobs.append((f"{command} {os.path.relpath(path, corpora)}", args, {name: path},
                         task_size_for(os.path.getsize(path))))
    # Odd shapes of input, on one file: "-" as the output, --json, an archive,
    # a compressed file, global options before the switch.
    sample = os.path.join(corpora, "medium", "pgnmentor-Kasparov.pgn")
    archive = os.path.join(corpora, "zip", "8moves_v3.pgn.zip")
    jobs += [
        ("FILTER to standard output", ["-f", "k.pgn", "-", "player=Kasparov"], {"k.pgn": sample},
         100_000),
        ("STATS --json", ["--json", "-s", "k.pgn"], {"k.pgn": sample}, 100_000),
        ("VALIDATE --threads 2 to standard output", ["--threads", "2", "-v", "k.pgn"],
         {"k.pgn": sample}, 100_000),
        ("STATS of an archive", ["-s", "a.zip"], {"a.zip": archive}, 100_000),
        ("SETECO of an archive", ["-e", "a.zip", "out.pgn", "eco.pgn"], {"a.zip": archive},
         100_000),
    ]
    compressed = os.path.join(scratch, "k.pgn.gz")
    with open(compressed, "wb") as f:
        subprocess.run(["gzip", "-c", sample], stdout=f, check=True)
    jobs.append(("FILTER of a gzip file", ["-f", "k.pgn.gz", "out.pgn", "ECO=B20-B99"],
                 {"k.pgn.gz": compressed}, 100_000))
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = list(pool.map(
            lambda n_job: same_as_one_machine(
                client, n_job[1][0], n_job[1][1], n_job[1][2], n_job[1][3], corpora,
                os.path.join(scratch, f"run{n_job[0]}")),
            enumerate(jobs)))
    print(f"corpora: {sum(results)} of {len(results)} runs the same as one machine"
          f" ({time.monotonic() - started:.0f} s)", flush=True)


def check_bad_outputs(client, scratch: str, sample: str) -> None:
    """Outputs that cannot be created: gambix's own message and status."""
    def plant(cwd):
        with open(os.path.join(cwd, "file"), "w") as f:
            f.write("not a folder\n")

    for output in ("missing/out.pgn", "file/out.pgn"):
        for args in (["-f", "s.pgn", output, "ECO=A00-E99"], ["-v", "s.pgn", output]):
            same_as_one_machine(client, f"{args[0]} into {output}", args, {"s.pgn": sample},
                                1000, None, os.path.join(scratch, "bad-output"), before=plant)


def check_command_lines(scratch: str, sample: str, address: str) -> None:
    os.makedirs(scratch)
    os.symlink(sample, os.path.join(scratch, "s.pgn"))
    cases = [
        # arguments, status, standard error
        (["--local", "1", "--", "-i", "s.pgn"], 2,
         b"gambix-cluster: -i is not carried on a cluster; run it with gambix.\n"),
        (["--scheduler", address, "--", "--threads", "2", "REDUCE", "s.pgn", "o.pgn"], 2,
         b"gambix-cluster: REDUCE is not carried on a cluster; run it with gambix.\n"),
        (["--local", "1", "--", "-b", "s.pgn", "x", "5"], 2,
         b"gambix-cluster: -b is not carried on a cluster; run it with gambix.\n"),
    ]
    for args, status, stderr in cases:
        run = gambix_cluster(args, scratch)
        if (run.returncode, run.stderr, run.stdout) != (status, stderr, b""):
            fail(f"gambix-cluster {' '.join(args)}: {run.returncode} {run.stderr!r}")
    # A wrong gambix command line is gambix's to tell, through the plan.
    run = gambix_cluster(["--scheduler", address, "--", "-s"], scratch)
    one = one_machine(["-s"], scratch)
    if (run.stdout, run.stderr, run.returncode) != one:
        fail(f"gambix-cluster -- -s: {run.returncode} {run.stdout[-200:]!r}, one machine {one[2]}")
    # The command itself through the program, on both kinds of cluster.
    one = one_machine(["-s", "s.pgn"], scratch)
    for where in (["--scheduler", address], ["--local", "2"]):
        run = gambix_cluster([*where, "--task-size", "2K", "--", "-s", "s.pgn"], scratch)
        if (ELAPSED.sub(b"", run.stdout), run.stderr, run.returncode) != (
                ELAPSED.sub(b"", one[0]), one[1], one[2]):
            fail(f"gambix-cluster {where[0]} -- -s: {run.returncode} {run.stderr!r}")
    if sorted(os.listdir(scratch)) != ["s.pgn"]:
        fail(f"gambix-cluster left {sorted(os.listdir(scratch))}")


def check_unreachable(scratch: str) -> None:
    closed = f"tcp://127.0.0.1:{free_port()}"
    started = time.monotonic()
    run = gambix_cluster(["--scheduler", closed, "--", "-s", "s.pgn"], scratch)
    took = time.monotonic() - started
    expected = f"gambix-cluster: cannot reach {closed}: Connection refused\n".encode()
    if (run.returncode, run.stderr, run.stdout) != (1, expected, b""):
        fail(f"unreachable scheduler: {run.returncode} {run.stderr!r}")
    if took > 10:
        fail(f"unreachable scheduler: told after {took:.1f} s")


def check_faulty_worker(processes: Processes, scratch: str, sample: str, address: str) -> None:
    """A worker whose PATH has no gambix (a cluster of that one worker);
    and a task that finds no database where its plan found one, as on a
    worker that does not see the shared file system (a gambix wrapper takes
    the database away when the first task starts)."""
    work = os.path.join(scratch, "faulty-work")
    os.makedirs(work)
    shutil.copy(sample, os.path.join(work, "s.pgn"))
    path = os.pathsep.join(p for p in os.environ.get("PATH", "").split(os.pathsep)
                           if not os.path.exists(os.path.join(p, "gambix")))
    lacking = start_cluster(processes, "lacking", [{"env": dict(os.environ, PATH=path)}])
    env = dict(os.environ, PYTHONPATH=os.path.join(SOURCE, "cluster"), PYTHONDONTWRITEBYTECODE="1")
    run = subprocess.run(
        [PYTHON, "-m", "gambix_cluster", "--scheduler", lacking, "--gambix", "gambix", "--",
         "-s", "s.pgn"],
        cwd=work, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    wanted = re.compile(rb"gambix-cluster: worker tcp://127\.0\.0\.1:[0-9]+ \(.*\) cannot run "
                        rb"gambix: gambix is not on its PATH\n")
    if run.returncode != 1 or not wanted.fullmatch(run.stderr) or run.stdout:
        fail(f"worker without gambix: {run.returncode} {run.stderr!r}")
    wrapper = os.path.join(scratch, "gambix-without-database")
    with open(wrapper, "w") as f:
        f.write(f'#!/bin/sh\n[ "$1" = --task ] && mv s.pgn away.pgn 2>/dev/null\n'
                f'exec "{GAMBIX}" "$@"\n')
    os.chmod(wrapper, 0o755)
    run = subprocess.run(
        [PYTHON, "-m", "gambix_cluster", "--scheduler", address, "--gambix", wrapper,
         "--task-size", "2K", "--", "-s", "s.pgn"],
        cwd=work, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    wanted = re.compile(rb"gambix-cluster: worker tcp://127\.0\.0\.1:[0-9]+ \(.*\): gambix: "
                        rb"s\.pgn: No such file or directory\n")
    if run.returncode != 1 or not wanted.fullmatch(run.stderr) or run.stdout:
        fail(f"worker without the database: {run.returncode} {run.stderr!r}")
    if sorted(os.listdir(work)) != ["away.pgn"]:
        fail(f"faulty worker: the run left {sorted(os.listdir(work))}")


def gambix_processes_of(folder_part: str) -> list[int]:
    """The processes whose command line names folder_part."""
    found = []
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            with contextlib.suppress(OSError):
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    if folder_part.encode() in f.read():
                        found.append(int(pid))
    return found


def wait_for_parts(cwd: str, timeout: float = 60) -> str | None:
    """The parts folder of the run in cwd once a part has been written."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for name in os.listdir(cwd):
            if name.startswith(".gambix-cluster-"):
                with contextlib.suppress(OSError):
                    if any(p.startswith("part-") for p in os.listdir(os.path.join(cwd, name))):
                        return name
        time.sleep(0.02)
    return None


def check_interrupt(address: str, scratch: str, big: str) -> None:
    """Ctrl-C on the client while tasks run: status 130 in a shell, nothing
    printed, the parts and the output gone, no gambix left running."""
    cwd = os.path.join(scratch, "interrupt")
    os.makedirs(cwd)
    os.symlink(big, os.path.join(cwd, "big.pgn"))
    env = dict(os.environ, PYTHONPATH=os.path.join(SOURCE, "cluster"), PYTHONDONTWRITEBYTECODE="1")
    client = subprocess.Popen(
        [PYTHON, "-m", "gambix_cluster", "--scheduler", address, "--gambix", GAMBIX,
         "--task-size", str(max(1 << 16, os.path.getsize(big) // 60)), "--", "-v", "big.pgn",
         "report.txt"],
        cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
        stderr=subprocess.PIPE)
    parts = wait_for_parts(cwd)
    if parts is None:
        fail("interrupt: no part was written")
    client.send_signal(signal.SIGINT)
    out, err = client.communicate(timeout=30)
    if client.returncode != -signal.SIGINT or out or err:
        fail(f"interrupt: status {client.returncode}, {out[-200:]!r} {err[-200:]!r}")
    if sorted(os.listdir(cwd)) != ["big.pgn"]:
        fail(f"interrupt: left {sorted(os.listdir(cwd))}")
    deadline = time.monotonic() + 10
    while parts and gambix_processes_of(parts) and time.monotonic() < deadline:
        time.sleep(0.1)
    if parts and gambix_processes_of(parts):
        fail("interrupt: gambix still runs for the stopped run")


def check_killed_worker(client, processes: Processes, scratch: str, big: str,
                        corpora: str) -> None:
    """A worker killed while it runs a task: Dask runs the task again
    elsewhere, and the output is still that of one machine."""
    killed = []
    finished = threading.Event()

    def kill_a_busy_worker():
        while not finished.is_set():
            busy = {a: keys for a, keys in client.processing().items()
                    if any("gambix-task" in k for k in keys)}
            if busy:
                address = sorted(busy)[0]
                name = client.scheduler_info()["workers"][address]["name"]
                os.kill(processes.by_name[name].pid, signal.SIGKILL)
                killed.append(address)
                return
            time.sleep(0.02)

    killer = threading.Thread(target=kill_a_busy_worker)
    killer.start()
    try:
        same_as_one_machine(client, "a worker killed mid-run: SETECOALL",
                            ["-ea", "big.pgn", "out.pgn", "eco.pgn"], {"big.pgn": big},
                            max(1 << 16, os.path.getsize(big) // 40), corpora,
                            os.path.join(scratch, "killed"))
    finally:
        finished.set()
        killer.join()
    if not killed:
        fail("killed worker: no worker was busy with a task to kill")


def main() -> int:
    scratch = tempfile.mkdtemp(prefix="gambix-cluster-test-")
    processes = Processes(scratch)
    unpack = os.path.join(SOURCE, "..", "shared", "corpora", "unpack")
    corpora = None
    if os.access(unpack, os.X_OK):
        corpora = subprocess.run(["bash", unpack], capture_output=True, text=True).stdout.strip()
    else:
        print("shared corpora not found beside the project: corpus runs skipped")
    os.environ["TMP"] = "tmp"
    sample = os.path.join(SOURCE, "examples", "sample.pgn")
    try:
        address = start_cluster(processes, "main", [{}, {}, {}])
        client = distributed.Client(address, timeout=30, set_as_default=False)
        check_command_lines(os.path.join(scratch, "lines"), sample, address)
        check_unreachable(os.path.join(scratch, "lines"))
        check_bad_outputs(client, scratch, sample)
        check_faulty_worker(processes, scratch, sample, address)
        if corpora:
            check_corpora(client, corpora, scratch)
            big = os.path.join(corpora, "medium" if SANITIZED else "large",
                               "tcec-s01-s05.pgn" if SANITIZED else "pgnmentor-players.pgn")
            check_interrupt(address, scratch, big)
            check_killed_worker(client, processes, scratch, big, corpora)
        client.close()
    finally:
        processes.stop_all()
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    print("cluster: every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

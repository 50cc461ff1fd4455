"""One gambix command run on a Dask cluster, with the output of one machine.

The run has three steps, each a gambix process on a worker, each in the
client's working folder (which every worker reaches through the shared
file system):

    gambix --plan BYTES ARGS...              the tasks, one opaque line each
    gambix --task LINE --part PART ARGS...   one per line, any order, any worker
    gambix --merge LIST ARGS...              reads the parts in plan order

The merge prints what `gambix ARGS...` prints and writes its output files;
its standard output, standard error and status are relayed here. A plan
that fails (a bad command line) is relayed the same way and nothing else
runs. The parts live in a fresh folder .gambix-cluster-XXXXXX in the
working folder, removed however the run ends; removing it is also how a
stop reaches the gambix processes still running for the run.
"""

from __future__ import annotations

import os
import queue
import random
import shutil
import string
import time
from typing import BinaryIO

from . import on_worker

# How often the client looks at a stop request while it waits for a task.
POLL_SECONDS = 0.1
# How long a stopped run waits for its running tasks to see the stop.
STOP_GRACE_SECONDS = 5.0


class ClusterFailure(Exception):
    """The run could not go on (status 1); the text is the message."""


class Stopped(BaseException):
    """A stop signal arrived (Ctrl-C, SIGTERM, SIGHUP)."""

    def __init__(self, signum: int):
        super().__init__(signum)
        self.signum = signum


class StopFlag:
    """Where the signal handlers leave a stop, for the run to act on it at
    its next look (never inside a call into Dask)."""

    def __init__(self) -> None:
        self.signum = 0

    def check(self) -> None:
        if self.signum:
            raise Stopped(self.signum)


def gambix_variables() -> dict[str, str]:
    """The client's environment variables that change what gambix does."""
    return {
        name: value
        for name, value in os.environ.items()
        if name in ("TMP", "TMPDIR") or name.startswith("GAMBIX_")
    }


def make_parts_folder(cwd: str) -> str:
    """A fresh folder .gambix-cluster-XXXXXX in cwd (its name, relative)."""
    letters = string.ascii_letters + string.digits
    for _ in range(100):
        name = ".gambix-cluster-" + "".join(random.choices(letters, k=6))
        try:
            os.mkdir(os.path.join(cwd, name))
            return name
        except FileExistsError:
            continue
        except OSError as error:
            raise ClusterFailure(
                f"cannot make a folder for the parts in {cwd}: {error.strerror}"
            ) from None
    raise ClusterFailure(f"cannot make a folder for the parts in {cwd}: every name is taken")


def remove_parts_folder(path: str, wait_seconds: float = 1.0) -> None:
    """Removes path with all it holds, going over it again while a gambix
    that has not seen the stop yet still adds to it."""
    deadline = time.monotonic() + wait_seconds
    while True:
        shutil.rmtree(path, ignore_errors=True)
        if not os.path.lexists(path) or time.monotonic() > deadline:
            return
        time.sleep(POLL_SECONDS)


class ClusterRun:
    """The futures of one run, so that a stop can reach all of them."""

    def __init__(self, client, gambix: str, args: list[str], cwd: str, stop: StopFlag):
        import cloudpickle

        # The workers get the code they run with the task: they need Dask
        # and gambix, not this package.
        cloudpickle.register_pickle_by_value(on_worker)
        self.client = client
        self.gambix = gambix
        self.args = args
        self.cwd = cwd
        self.stop = stop
        self.variables = gambix_variables()
        self.run_id = "".join(random.choices(string.ascii_lowercase + string.digits, k=10))
        self.futures: list = []
        # Futures as they finish, put there by Dask's thread.
        self.finished: queue.SimpleQueue = queue.SimpleQueue()
        self.parts = ""  # relative to cwd
        # Wall seconds of each step, as the client saw them (for the bench).
        self.seconds: dict[str, float] = {}

    def submit(self, key: str, gambix_args: list[str], **paths):
        future = self.client.submit(
            on_worker.run_gambix,
            self.gambix,
            gambix_args,
            self.cwd,
            self.variables,
            os.path.join(self.cwd, self.parts),
            key=f"gambix-{key}-{self.run_id}",
            pure=False,
            **paths,
        )
        self.futures.append(future)
        future.add_done_callback(self.finished.put)
        return future

    def result(self, future) -> dict:
        """The worker's result of a future that ran gambix; ClusterFailure
        for one that could not run it."""
        if future.status == "error":
            raise ClusterFailure(_task_error(future))
        if future.status == "cancelled":
            raise ClusterFailure("the scheduler gave up the run (its tasks were cancelled)")
        result = future.result()
        if "failure" in result:
            raise ClusterFailure(result["failure"])
        if "stopped" in result:
            raise ClusterFailure("the folder of the parts went away while the run went on")
        return result

    def next_finished(self):
        """The next future of the run to finish, looking at a stop request
        meanwhile."""
        while True:
            self.stop.check()
            try:
                return self.finished.get(timeout=POLL_SECONDS)
            except queue.Empty:
                pass

    def wait_for(self, future) -> dict:
        while self.next_finished() is not future:
            pass
        return self.result(future)

    def run(self, task_size: int, stdout: BinaryIO, stderr: BinaryIO) -> int:
        self.parts = make_parts_folder(self.cwd)
        try:
            return self._steps(task_size, stdout, stderr)
        except Stopped:
            self._stop_tasks()
            raise
        except ClusterFailure:
            self._stop_tasks()
            raise
        except BrokenPipeError:
            raise  # the reader of the output went away: the caller ends as gambix would
        except OSError as error:
            self._stop_tasks()
            raise ClusterFailure(f"{error.filename or 'the parts'}: {error.strerror}") from None
        finally:
            remove_parts_folder(os.path.join(self.cwd, self.parts))

    def _steps(self, task_size: int, stdout: BinaryIO, stderr: BinaryIO) -> int:
        started = time.monotonic()
        plan = self.wait_for(self.submit("plan", ["--plan", str(task_size), *self.args]))
        self.seconds["plan"] = time.monotonic() - started
        if plan["status"] != 0:
            _relay_bytes(plan["stdout"], stdout)
            _relay_bytes(plan["stderr"], stderr)
            return plan["status"]
        # Opaque texts: passed on as the bytes they are.
        lines = [line.decode("utf-8", "surrogateescape") for line in plan["stdout"].splitlines()]
        if not lines:
            raise ClusterFailure("gambix --plan gave no task")
        part_paths = [os.path.join(self.parts, f"part-{n:06d}") for n in range(len(lines))]
        tasks = {
            self.submit(f"task-{n:06d}", ["--task", line, "--part", part, *self.args]): n
            for n, (line, part) in enumerate(zip(lines, part_paths))
        }
        started = time.monotonic()
        self._wait_for_tasks(tasks)
        self.seconds["tasks"] = time.monotonic() - started
        started = time.monotonic()
        list_path = os.path.join(self.parts, "parts")
        with open(os.path.join(self.cwd, list_path), "w", encoding="utf-8") as listing:
            listing.writelines(path + "\n" for path in part_paths)
        merged_out = os.path.join(self.cwd, self.parts, "merge.stdout")
        merged_err = os.path.join(self.cwd, self.parts, "merge.stderr")
        merge = self.wait_for(
            self.submit(
                "merge",
                ["--merge", list_path, *self.args],
                stdout_path=merged_out,
                stderr_path=merged_err,
            )
        )
        self.seconds["merge"] = time.monotonic() - started
        self._relay_file(merged_out, stdout)
        self._relay_file(merged_err, stderr)
        return merge["status"]

    def _wait_for_tasks(self, tasks: dict) -> None:
        """Waits until every task has written its part; ClusterFailure at
        the first one that could not run."""
        for _ in range(len(tasks)):
            result = self.result(self.next_finished())
            if result["status"] != 0:
                message = result["stderr"].decode("utf-8", "replace").strip()
                raise ClusterFailure(f"worker {result['worker']}: {message}")

    def _relay_file(self, path: str, into: BinaryIO) -> None:
        with open(path, "rb") as source:
            while block := source.read(1 << 20):
                self.stop.check()
                into.write(block)
        into.flush()

    def _stop_tasks(self) -> None:
        """Ends the run's tasks: the parts folder goes first (the running
        gambix processes see it and stop, removing what they made), those
        not started yet end at once when they start; what remains after a
        grace time is cancelled."""
        remove_parts_folder(os.path.join(self.cwd, self.parts))
        deadline = time.monotonic() + STOP_GRACE_SECONDS
        while time.monotonic() < deadline and not all(f.done() for f in self.futures):
            time.sleep(POLL_SECONDS)
        try:
            self.client.cancel([f for f in self.futures if not f.done()])
        except Exception:  # the scheduler may be gone already: nothing left to cancel
            pass


def _relay_bytes(data: bytes, into: BinaryIO) -> None:
    into.write(data)
    into.flush()


def _task_error(future) -> str:
    """A task that Dask gave up on, in words."""
    from distributed.scheduler import KilledWorker

    error = future.exception()
    if isinstance(error, KilledWorker):
        return f"the workers running task {future.key} died each time it was tried"
    return f"task {future.key} failed: {type(error).__name__}: {error}"

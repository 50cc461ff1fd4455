"""What runs on a Dask worker: one gambix process, and what became of it.

The client sends these functions by value (cloudpickle), so a worker needs
Dask and the gambix binary, not this package. They use the standard library
alone and return plain values: a failure is told in the result, never
raised, so that Dask does not take it for a task to try again; Dask retries
a task only when its worker dies under it.

Every gambix process runs in the client's working folder with the client's
TMP, TMPDIR and GAMBIX_* variables, so paths as typed, and the messages
that show them, are those of one machine. It ends with its worker (the
kernel sends it SIGTERM when the worker's thread dies, where setpriv can
ask for that), and when the run's parts folder is removed (the client
stops the run by removing it), so that nothing is left running for a run
that is over.
"""

from __future__ import annotations

import os
import shutil
import signal
import socket
import subprocess
import tempfile

# How often a running gambix is checked on (its end, the parts folder).
POLL_SECONDS = 0.1


def _worker_name() -> str:
    """This worker as a message names it: its address and its host."""
    try:
        from distributed import get_worker

        address = get_worker().address
    except (ImportError, ValueError):
        address = "(no worker)"
    return f"{address} ({socket.gethostname()})"


def _environment(client_variables: dict[str, str]) -> dict[str, str]:
    """The worker's environment with the client's variables of gambix in
    place of its own."""
    env = {
        name: value
        for name, value in os.environ.items()
        if name not in ("TMP", "TMPDIR") and not name.startswith("GAMBIX_")
    }
    env.update(client_variables)
    return env


def _reason(error: OSError) -> str:
    return error.strerror or str(error)


def run_gambix(
    gambix: str,
    args: list[str],
    cwd: str,
    client_variables: dict[str, str],
    parts_folder: str,
    stdout_path: str | None = None,
    stderr_path: str | None = None,
) -> dict:
    """Runs `gambix ARGS...` in cwd and waits for it.

    Returns {"status": N, "stdout": bytes, "stderr": bytes} when it ran
    (its output kept here, or written to stdout_path and stderr_path, which
    are then left out of the result), {"stopped": True} when the run was
    stopped (parts_folder removed) before or while it ran, and
    {"failure": text} when gambix could not be started or ended by a
    signal: text names this worker and the path that is missing."""
    worker = _worker_name()
    if not os.path.isdir(parts_folder):
        return {"stopped": True}
    if not os.path.isdir(cwd):
        return {"failure": f"worker {worker} cannot reach the working folder {cwd}"}
    program = gambix if "/" in gambix else shutil.which(gambix)
    if program is None or not os.access(program, os.X_OK):
        where = "is not on its PATH" if program is None else "is missing or not executable"
        return {"failure": f"worker {worker} cannot run gambix: {gambix} {where}"}
    command = [program, *args]
    # The kernel ends gambix when this thread of the worker dies with it.
    setpriv = shutil.which("setpriv")
    if setpriv is not None:
        command = [setpriv, "--pdeathsig", "TERM", "--", *command]
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        try:
            stdout = open(stdout_path, "wb") if stdout_path else out
            stderr = open(stderr_path, "wb") if stderr_path else err
        except OSError as error:
            return {"failure": f"worker {worker} cannot write {error.filename}: {_reason(error)}"}
        try:
            process = subprocess.Popen(
                command,
                cwd=cwd,
                env=_environment(client_variables),
                stdin=subprocess.DEVNULL,
                stdout=stdout,
                stderr=stderr,
            )
        except OSError as error:
            return {"failure": f"worker {worker} cannot run {program}: {_reason(error)}"}
        finally:
            if stdout is not out:
                stdout.close()
            if stderr is not err:
                stderr.close()
        status = _wait(process, parts_folder)
        if status is None:
            return {"stopped": True}
        if status < 0:
            signal_name = signal.Signals(-status).name
            return {"failure": f"worker {worker}: gambix ended by {signal_name} ({' '.join(args)})"}
        result = {"status": status, "worker": worker}
        if not stdout_path:
            out.seek(0)
            result["stdout"] = out.read()
        if not stderr_path:
            err.seek(0)
            result["stderr"] = err.read()
        return result


def _wait(process: subprocess.Popen, parts_folder: str) -> int | None:
    """The exit status of process, or None when the parts folder went away
    meanwhile: process is then stopped as Ctrl-C stops it (SIGTERM, after
    which gambix removes what it made) and waited for."""
    while True:
        try:
            return process.wait(timeout=POLL_SECONDS)
        except subprocess.TimeoutExpired:
            pass
        if not os.path.isdir(parts_folder):
            process.terminate()
            process.wait()
            return None

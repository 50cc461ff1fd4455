"""gambix-cluster: runs a gambix command on a Dask cluster and ends as
gambix ends.

Exit status: the status of the merge (what `gambix ARGS...` exits with on
one machine); 1 when the cluster cannot run the command, with one line
"gambix-cluster: ..." on standard error; 2 for a wrong command line. A run
stopped by SIGINT, SIGTERM or SIGHUP, or whose standard output has no
reader any more, removes its parts and ends by that signal, printing
nothing, as gambix does (status 130 for Ctrl-C in a shell).
"""

from __future__ import annotations

import contextlib
import logging
import os
import signal
import socket
import sys
import warnings

from .command_line import PROGRAM, Options, UsageError, parse_options, scheduler_host_port
from .run import ClusterFailure, ClusterRun, StopFlag, Stopped

# A scheduler that does not answer within this many seconds is not reached;
# the TCP connection and the Dask handshake each get half.
CONNECT_SECONDS = 8
# How long a reached scheduler may be without workers before the run gives up.
WORKER_WAIT_SECONDS = 10


def _quiet_dask() -> None:
    """Dask logs and warns on standard error, which is gambix's: only the
    relayed output and this program's own messages may appear there."""
    warnings.simplefilter("ignore")
    for name in ("distributed", "tornado", "asyncio", "bokeh"):
        logging.getLogger(name).setLevel(logging.CRITICAL + 1)


def _reason(error: BaseException) -> str:
    if isinstance(error, OSError) and error.strerror:
        return error.strerror
    return str(error) or type(error).__name__


@contextlib.contextmanager
def connect(options: Options, stop: StopFlag):
    """A Dask client of the cluster the options name, closed on leaving."""
    if options.scheduler is not None:
        host, port = scheduler_host_port(options.scheduler)
        # A plain connection first: it tells refused and unreachable apart
        # quickly, where Dask would keep trying until its timeout.
        try:
            socket.create_connection((host, port), timeout=CONNECT_SECONDS / 2).close()
        except OSError as error:
            raise ClusterFailure(f"cannot reach {options.scheduler}: {_reason(error)}") from None
        stop.check()
        import distributed

        _quiet_dask()
        try:
            client = distributed.Client(
                options.scheduler, timeout=CONNECT_SECONDS / 2, set_as_default=False
            )
        except (OSError, TimeoutError) as error:
            raise ClusterFailure(f"cannot reach {options.scheduler}: {_reason(error)}") from None
        cluster = None
    else:
        import distributed

        _quiet_dask()
        # The workers are threads of this process: each runs one gambix
        # process at a time, which does the work.
        cluster = distributed.LocalCluster(
            n_workers=options.local_workers,
            threads_per_worker=1,
            processes=False,
            dashboard_address=None,
        )
        client = distributed.Client(cluster, set_as_default=False)
    try:
        stop.check()
        try:
            client.wait_for_workers(1, timeout=WORKER_WAIT_SECONDS)
        except (OSError, TimeoutError):
            raise ClusterFailure(
                f"the scheduler at {options.scheduler} has no workers"
                f" (none joined within {WORKER_WAIT_SECONDS} s)"
            ) from None
        yield client
    finally:
        with contextlib.suppress(Exception):
            client.close(timeout=2)
        if cluster is not None:
            with contextlib.suppress(Exception):
                cluster.close(timeout=2)


def end_by_signal(signum: int) -> None:
    """Ends the process by signum's default action (after the cleanup)."""
    signal.signal(signum, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, [signum])
    os.kill(os.getpid(), signum)
    os._exit(128 + signum)  # not reached: the signal ends the process


def main(argv: list[str] | None = None, default_gambix: str | None = None) -> int:
    """Runs the command line argv (without the program name); the gambix
    the workers run is --gambix, else default_gambix, else "gambix" found on
    each worker's PATH."""
    argv = sys.argv[1:] if argv is None else argv
    try:
        options = parse_options(argv)
    except UsageError as error:
        sys.stderr.write(str(error))
        return 2
    stop = StopFlag()

    def note_stop(signum, _frame):
        stop.signum = stop.signum or signum

    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, note_stop)
    gambix = options.gambix or default_gambix or "gambix"
    if "/" in gambix:
        gambix = os.path.abspath(gambix)
    try:
        with connect(options, stop) as client:
            run = ClusterRun(client, gambix, options.args, os.getcwd(), stop)
            status = run.run(options.task_size, sys.stdout.buffer, sys.stderr.buffer)
    except Stopped as stopped:
        end_by_signal(stopped.signum)
    except BrokenPipeError:
        end_by_signal(signal.SIGPIPE)
    except ClusterFailure as failure:
        sys.stderr.write(f"{PROGRAM}: {failure}\n")
        return 1
    if stop.signum:
        end_by_signal(stop.signum)
    return status

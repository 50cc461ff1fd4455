"""The command line of gambix-cluster, and which gambix commands it carries.

    gambix-cluster (--scheduler tcp://HOST:PORT | --local WORKERS)
                   [--gambix PATH] [--task-size SIZE] -- ARGS...

ARGS is a gambix command line, global options (--threads, --memory, --json
and the like) included. Only the commands that read every game once, in
order, and whose results add up game by game are carried: they are the ones
gambix can cut into tasks and merge back into the bytes of one machine.
Parsing imports nothing beyond the standard library, so a wrong command line
is told before Dask is loaded.
"""

from __future__ import annotations

import dataclasses
import re

PROGRAM = "gambix-cluster"

USAGE = (
    f"usage: {PROGRAM} (--scheduler tcp://HOST:PORT | --local WORKERS)"
    " [--gambix PATH] [--task-size SIZE] -- ARGS...\n"
)

# The command switches and words gambix reads every game of, in order, with
# results that a merge can put together (lower case: gambix takes any case).
CARRIED_COMMANDS = frozenset(
    ["-s", "stats", "-f", "filter", "-e", "seteco", "-ea", "setecoall", "-t", "-v", "validate"]
)

# gambix's global options before the command switch, each at most once:
# those that take a value ("--threads 4" or "--threads=4") and the flags.
VALUE_OPTIONS = ("--threads", "--memory")
FLAG_OPTIONS = ("--json", "--quiet")

DEFAULT_TASK_SIZE = 64 << 20


class UsageError(Exception):
    """A command line gambix-cluster cannot run (status 2); the text is its message."""


@dataclasses.dataclass
class Options:
    scheduler: str | None  # tcp://HOST:PORT, as typed
    local_workers: int | None  # a cluster started here, of this many workers
    gambix: str | None  # the gambix binary the workers run
    task_size: int  # about this many bytes of input per task
    args: list[str]  # the gambix command line


def parse_size(text: str) -> int | None:
    """A size as gambix's --memory takes it: bytes, or K, M, G (1024-based)."""
    match = re.fullmatch(r"([0-9]+)([KMGkmg]?)", text)
    if match is None:
        return None
    shift = {"": 0, "k": 10, "m": 20, "g": 30}[match.group(2).lower()]
    size = int(match.group(1)) << shift
    return size if size >= 1 else None


def scheduler_host_port(address: str) -> tuple[str, int] | None:
    """The host and port of tcp://HOST:PORT (HOST may be [IPv6]), or None."""
    match = re.fullmatch(r"tcp://(\[[0-9A-Fa-f:.]+\]|[^/:\[\]]+):([0-9]{1,5})", address)
    if match is None or not 0 < int(match.group(2)) < 65536:
        return None
    return match.group(1).strip("[]"), int(match.group(2))


def command_switch(args: list[str]) -> str | None:
    """The command switch of a gambix command line, as typed, past the
    global options before it, the way gambix itself skips them; None when
    there is none."""
    seen: set[str] = set()
    at = 0
    while at < len(args):
        text = args[at].lower()
        name = next(
            (o for o in VALUE_OPTIONS if text == o or text.startswith(o + "=")),
            next((o for o in FLAG_OPTIONS if text == o), None),
        )
        if name is None or name in seen:
            break
        seen.add(name)
        at += 2 if name in VALUE_OPTIONS and text == name else 1
    return args[at] if at < len(args) else None


def check_carried(args: list[str]) -> None:
    """Raises UsageError unless the command of ARGS is carried on a cluster."""
    switch = command_switch(args)
    if switch is None:
        raise UsageError(f"{PROGRAM}: no gambix command after --\n" + USAGE)
    if switch.lower() not in CARRIED_COMMANDS:
        raise UsageError(f"{PROGRAM}: {switch} is not carried on a cluster; run it with gambix.\n")


def parse_options(argv: list[str]) -> Options:
    """The options of argv (without the program name); UsageError when they
    are not a command line gambix-cluster runs."""
    if "--" not in argv:
        raise UsageError(USAGE)
    split = argv.index("--")
    own, args = argv[:split], argv[split + 1 :]
    values: dict[str, str] = {}
    at = 0
    while at < len(own):
        name, equals, value = own[at].partition("=")
        if name not in ("--scheduler", "--local", "--gambix", "--task-size"):
            raise UsageError(f"{PROGRAM}: unknown option {own[at]}\n" + USAGE)
        if name in values:
            raise UsageError(f"{PROGRAM}: {name} given twice\n" + USAGE)
        if not equals:
            if at + 1 >= len(own):
                raise UsageError(f"{PROGRAM}: {name} wants a value\n" + USAGE)
            at += 1
            value = own[at]
        values[name] = value
        at += 1
    if ("--scheduler" in values) == ("--local" in values):
        raise UsageError(f"{PROGRAM}: give either --scheduler or --local\n" + USAGE)
    if "--scheduler" in values and scheduler_host_port(values["--scheduler"]) is None:
        raise UsageError(f"{PROGRAM}: --scheduler wants an address tcp://HOST:PORT\n")
    local_workers = None
    if "--local" in values:
        if not re.fullmatch(r"[0-9]+", values["--local"]) or int(values["--local"]) < 1:
            raise UsageError(f"{PROGRAM}: --local wants a number of workers, 1 or more\n")
        local_workers = int(values["--local"])
    task_size = DEFAULT_TASK_SIZE
    if "--task-size" in values:
        size = parse_size(values["--task-size"])
        if size is None:
            raise UsageError(
                f"{PROGRAM}: --task-size wants a size: a whole number of bytes, K, M or G\n"
            )
        task_size = size
    check_carried(args)
    return Options(
        scheduler=values.get("--scheduler"),
        local_workers=local_workers,
        gambix=values.get("--gambix"),
        task_size=task_size,
        args=args,
    )

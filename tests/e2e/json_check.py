#!/usr/bin/env python3
"""--json: STATS, LIST and VALIDATE write JSON Lines that python's json module
reads, with the figures their text forms show, and every message on standard
error; a command without a JSON form is a usage error.
Usage: json_check.py GAMBIX"""
import json
import os
import subprocess
import sys
import tempfile

GAMES = """[Event "Open"]
[White "M\xfcller, Hans"]
[Black "Caf\xc3\xa9 \\ back"]
[Result "1-0"]
[ECO "C20"]
[Date "1990.01.02"]

1. e4 e5 2. Ke3 1-0

[Event "Open"]
[White "Second"]
[Black "Player"]
[Result "1/2-1/2"]

1. d4 d5 1/2-1/2

"""


def run(gambix, *args, cwd):
    done = subprocess.run([gambix, "--json", *args], cwd=cwd, capture_output=True,
                          env=dict(os.environ, TMP=cwd))
    lines = [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]
    return done.returncode, lines, done.stderr.decode("utf-8", "replace")


def main():
    gambix = os.path.abspath(sys.argv[1])
    failures = []

    def expect(what, got, wanted):
        if got != wanted:
            failures.append(f"{what}: {got!r}, wanted {wanted!r}")

    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "db.pgn"), "wb") as f:
            f.write(GAMES.encode("latin-1"))
        status, lines, errors = run(gambix, "-s", "db.pgn", cwd=work)
        expect("stats status", status, 0)
        expect("stats", lines, [{"file": "db.pgn", "white": 1, "black": 0, "draws": 1,
                                 "unknown": 0, "total": 2}])
        expect("stats messages on standard error", "TOTAL:" in errors, True)

        status, lines, _ = run(gambix, "-l", "db.pgn", cwd=work)
        expect("list status", status, 0)
        expect("list games", [line["game"] for line in lines], [1, 2])
        # A Latin-1 byte becomes its character; UTF-8 stays; a backslash is escaped.
        expect("list white", lines[0]["white"], "M\u00fcller, Hans")
        expect("list black", lines[0]["black"], "Caf\u00e9 \\ back")
        expect("list eco", lines[0]["eco"], "C20")

        status, lines, errors = run(gambix, "-v", "db.pgn", cwd=work)
        expect("validate status", status, 1)
        expect("validate objects", len(lines), 2)
        bad = lines[0]
        expect("validate bad game", (bad["game"], bad["line"], bad["move"], bad["side"],
                                     bad["token"], bad["reason"]),
               (1, 8, 2, "white", "Ke3", "no such man"))
        expect("validate summary", lines[-1], {"games": 2, "valid": 1, "errors": 1})
        expect("validate totals line on standard error", "2 games, 1 valid" in errors, True)

        done = subprocess.run([gambix, "--json", "-f", "db.pgn", "out.pgn", "ECO=C20"], cwd=work,
                              capture_output=True, env=dict(os.environ, TMP=work))
        expect("filter status", done.returncode, 2)
        expect("filter creates nothing", os.path.exists(os.path.join(work, "out.pgn")), False)
        expect("filter message names the commands",
               b"STATS, LIST and VALIDATE" in done.stdout + done.stderr, True)

    for failure in failures:
        print("json:", failure)
    if not failures:
        print("json: STATS, LIST and VALIDATE objects parsed and checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

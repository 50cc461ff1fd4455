#!/usr/bin/env python3
"""VALIDATE's verdict on every game against the replay oracle's, game for game.

    scripts/validate_vs_oracle.py GAMBIX ORACLE FILE_OR_FOLDER...

Every PGN file given, or found under a folder given (archives and compressed
files left out: the oracle reads plain text), is checked by both: gambix
-v FILE REPORT, and ORACLE FILE (one header line per game: "game <n> plies
<k> ok" or "... illegal <SAN>", then a placement per half-move). Games are
paired by their number in the file (leaving out, when the counts differ,
the oracle's empty games of no tags and no moves, which its reader makes of
text before or after the games); a file whose game counts still differ is
listed as split differently and its games are not paired. A large file is
compared in parts of about 4 MiB cut where a game begins (games are then
numbered within their part), four parts at a time.

Two verdicts agree when both call the game valid, or both call it bad at
the same token. For a game that does not start from a FEN tag the half-move
must agree too: gambix's move number and side give it, the oracle's count
of plies played gives its. Prints one line per difference and a summary;
exit status 0 when every paired game agrees, 1 otherwise.
"""

import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

PART_BYTES = 4 << 20
JOBS = 4
REPORT_LINE = re.compile(
    rb"^(?P<file>.*):(?P<line>\d+): game (?P<game>\d+) \((?P<players>.*)\): "
    rb"(?P<move>\d+)(?P<dots>\.\.\.|\.) (?P<token>.*): (?P<reason>[^:]*)$")
TOTALS = re.compile(rb"^(\d+) games, (\d+) valid, (\d+) with errors\.$", re.M)
ORACLE_GAME = re.compile(rb"^game (\d+) plies (\d+) (ok|illegal (.*?))\t(.*)$", re.M)


def bare(token):
    """A move token less its annotation marks and e.p., which the oracle's
    reader drops."""
    token = re.sub(rb"\s*e\.?p\.?$", b"", token)
    return re.sub(rb"[!?]+$", b"", token)


def pgn_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for folder, _, names in sorted(os.walk(path)):
                for name in sorted(names):
                    if name.lower().endswith(".pgn"):
                        yield os.path.join(folder, name)
        else:
            yield path


def gambix_verdicts(gambix, path, work):
    report = os.path.join(work, "report.txt")
    run = subprocess.run([gambix, "--threads", "4", "-v", path, report], cwd=work,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         env=dict(os.environ, TMP=work))
    totals = TOTALS.findall(run.stdout)
    if not totals:
        return None, {}
    bad = {}
    with open(report, "rb") as f:
        for line in f.read().splitlines():  # the report has CR LF line ends
            m = REPORT_LINE.match(line)
            if m:
                bad[int(m["game"])] = m
    return int(totals[-1][0]), bad


def oracle_verdicts(oracle, path):
    run = subprocess.run([oracle, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    games = []
    for m in ORACLE_GAME.finditer(run.stdout):
        # plies played, bad SAN or None, whether it is an empty game of no
        # tags and no moves (the oracle's reader makes one of text that
        # follows the last game, or precedes the first)
        games.append((int(m[2]), m[4], m[3] == b"ok" and m[2] == b"0" and not m[5].strip()))
    return games


def has_fen(path, cache={}):
    """The numbers of the games of a file (as gambix splits it: a game begins
    at a '[' line after a line that is not one) that carry a FEN tag."""
    if path not in cache:
        found, game, in_header = set(), 0, False
        with open(path, "rb") as f:
            for line in f:
                header = line.startswith(b"[")
                if header and not in_header:
                    game += 1
                if header and re.match(rb"\[\s*FEN[\s\"]", line):
                    found.add(game)
                in_header = header
        cache[path] = found
    return cache[path]


def parts_of(path, work, size=PART_BYTES):
    """A file cut into parts of about `size` bytes, each cut made at a line
    that begins with '[Event ' after an empty line (where both readers begin
    a game), so that a place where they split a file differently costs only
    its part, and the oracle never holds a huge file in memory. A small file
    is its own one part."""
    if os.path.getsize(path) <= size:
        return [path]
    parts, chunk, n = [], [], 0
    blank = True
    with open(path, "rb") as f:
        for line in f:
            if blank and line.startswith(b"[Event ") and n >= size:
                parts.append(write_part(work, len(parts), chunk))
                chunk, n = [], 0
            chunk.append(line)
            n += len(line)
            blank = not line.strip()
    if chunk:
        parts.append(write_part(work, len(parts), chunk))
    return parts


def write_part(work, number, lines):
    part = os.path.join(work, f"part{number:05d}.pgn")
    with open(part, "wb") as f:
        f.writelines(lines)
    return part


def compare_file(gambix, oracle, path, label):
    """(games compared, games agreeing, difference lines) for one file."""
    with tempfile.TemporaryDirectory() as work:
        count, bad = gambix_verdicts(gambix, path, work)
    theirs = oracle_verdicts(oracle, path)
    if count is not None and count != len(theirs):
        theirs = [game for game in theirs if not game[2]]
    if count is None or count != len(theirs):
        return 0, 0, [f"{label}: split differently: gambix {count} games, oracle {len(theirs)}"]
    fen_games = has_fen(path)
    compared = agreed = 0
    differences = []
    for n in range(1, count + 1):
        compared += 1
        plies, san, _ = theirs[n - 1]
        mine = bad.get(n)
        if mine is None and san is None:
            agreed += 1
            continue
        if mine is not None and san is not None:
            ply = (int(mine["move"]) - 1) * 2 + (1 if mine["dots"] == b"..." else 0)
            same_ply = n in fen_games or ply == plies
            if bare(mine["token"]) == bare(san) and same_ply:
                agreed += 1
                continue
        ours = "valid" if mine is None else (
            f"line {mine['line'].decode()}: {mine['move'].decode()}{mine['dots'].decode()} "
            f"{mine['token'].decode('latin1')}: {mine['reason'].decode()}")
        oracle_says = "valid" if san is None else f"after {plies} plies: {san.decode('latin1')}"
        differences.append(f"{label}: game {n}: gambix {ours}; oracle {oracle_says}")
    return compared, agreed, differences


def main():
    if len(sys.argv) < 4:
        print(__doc__.strip())
        return 2
    gambix, oracle = os.path.abspath(sys.argv[1]), sys.argv[2]
    files = compared = agreed = 0
    differences = []
    with tempfile.TemporaryDirectory() as work, \
            concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        for path in pgn_files(sys.argv[3:]):
            path = os.path.abspath(path)
            files += 1
            parts = parts_of(path, work)
            labels = [path] if len(parts) == 1 else [
                f"{path} part {i + 1} of {len(parts)}" for i in range(len(parts))]
            for c, a, d in pool.map(lambda pl: compare_file(gambix, oracle, *pl),
                                    zip(parts, labels)):
                compared += c
                agreed += a
                differences += d
            for part in parts:
                if part != path:
                    os.remove(part)
    for line in differences:
        print(line)
    print(f"{files} files, {compared} games compared, {agreed} agree, "
          f"{compared - agreed} differ, {len(differences)} differences listed")
    return 0 if not differences else 1


if __name__ == "__main__":
    sys.exit(main())

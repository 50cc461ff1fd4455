#!/usr/bin/env python3
"""Counts, with the replay oracle, the games that FILTER's fen= and plies=
should select: a check of gambix's own replay and ply count.

    scripts/count_positions_oracle.py ORACLE FILE.pgn [--fen FEN]... [--plies LOW-HIGH]...

ORACLE is the replay oracle (one header line per game, "game <n> plies <k>
ok|illegal ...<TAB>tags", then the placement after each half-move, each
rank followed by "/"). For every --fen (the placement, optionally the side
to move) the script prints how many games stand in that position at some
half-move of their main line, the start included; for every --plies how
many games have that many half-moves. Games starting from a FEN tag start
from its placement and side (the tags are read from the file itself, paired
with the oracle's games by their order; where a part holds no FEN tag the
games are not paired). The file is cut into parts at game
starts and the parts are replayed four at a time.

The oracle stops a game at its first illegal move, where gambix plays on:
such games can differ, and the script counts how many there were.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"
PART_BYTES = 16 << 20


def canonical(placement):
    """The placement with runs of empty squares written as one digit."""
    out = []
    for rank in placement.split("/"):
        squares = ""
        for c in rank:
            squares += "." * int(c) if c.isdigit() else c
        out.append(re.sub(r"\.+", lambda m: str(len(m.group())), squares))
    return "/".join(out)


def read_query(text):
    fields = text.split()
    side = fields[1] if len(fields) > 1 else None
    return canonical(fields[0]), side


def cut_parts(path, folder):
    """Parts of about PART_BYTES, each cut before a line opening a game's
    tags after move text; per part its file and the FEN tag (or None) of
    each of its games in order."""
    parts = []
    part, size, in_moves = None, 0, False
    with open(path, "rb") as f:
        for line in f:
            opens_tags = line.lstrip().startswith(b"[")
            if opens_tags and (in_moves or part is None):
                if part is None or size >= PART_BYTES:
                    if part:
                        part.close()
                    name = os.path.join(folder, "part%04d.pgn" % len(parts))
                    parts.append((name, []))
                    part, size = open(name, "wb"), 0
                parts[-1][1].append(None)
                in_moves = False
            elif line.strip() and not opens_tags:
                in_moves = True
            if opens_tags:
                m = re.match(rb'\s*\[FEN\s+"([^"]*)"', line)
                if m:
                    parts[-1][1][-1] = m.group(1).decode("latin-1")
            if part:
                part.write(line)
                size += len(line)
    if part:
        part.close()
    return parts


class Counts:
    def __init__(self, queries, ranges):
        self.games = self.illegal = 0
        self.fen = [0] * len(queries)
        self.plies = [0] * len(ranges)

    def add(self, other):
        self.games += other.games
        self.illegal += other.illegal
        self.fen = [a + b for a, b in zip(self.fen, other.fen)]
        self.plies = [a + b for a, b in zip(self.plies, other.plies)]


def count_game(counts, queries, ranges, start, plies, ok, placements):
    counts.games += 1
    counts.illegal += 0 if ok else 1
    side, placement = "w", INITIAL
    if start is not None:
        fields = start.split()
        placement = canonical(fields[0])
        side = "b" if len(fields) > 1 and fields[1] == "b" else "w"
    positions = [placement] + placements
    other = "b" if side == "w" else "w"
    for k, (want, want_side) in enumerate(queries):
        for i, p in enumerate(positions):
            if p == want and (want_side is None or want_side == (side if i % 2 == 0 else other)):
                counts.fen[k] += 1
                break
    for k, (low, high) in enumerate(ranges):
        if low <= plies <= high:
            counts.plies[k] += 1


def replay_part(oracle, part, starts, queries, ranges):
    """The counts of one part's games. The oracle's empty games (no tags,
    no moves: text around the games) are left out before pairing."""
    counts = Counts(queries, ranges)
    # Without FEN tags every game starts from the initial position, and
    # the games need no pairing with the file's (which a game without
    # moves before the next one's tags would upset).
    paired_by_order = any(start is not None for start in starts)
    proc = subprocess.Popen([oracle, part], stdout=subprocess.PIPE, text=True,
                            encoding="latin-1")
    game = None
    paired = 0

    def finish():
        nonlocal paired
        if game is None or game[3]:
            return
        if paired_by_order and paired >= len(starts):
            sys.exit("the oracle read more games than %s holds" % part)
        start = starts[paired] if paired_by_order else None
        count_game(counts, queries, ranges, start, game[0], game[1], game[2])
        paired += 1

    for line in proc.stdout:
        line = line.rstrip("\n")
        if line.startswith("game "):
            finish()
            head, *tags = line.split("\t")
            words = head.split()
            plies = int(words[3])
            game = (plies, words[4] == "ok", [], plies == 0 and not any(tags))
        else:
            game[2].append(line[:-1] if line.endswith("/") else line)
    finish()
    if proc.wait() != 0:
        sys.exit("the oracle failed on " + part)
    if paired_by_order and paired != len(starts):
        sys.exit("the oracle read %d games of %s, it holds %d" % (paired, part, len(starts)))
    return counts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("oracle")
    parser.add_argument("pgn")
    parser.add_argument("--fen", action="append", default=[])
    parser.add_argument("--plies", action="append", default=[])
    args = parser.parse_args()
    queries = [read_query(q) for q in args.fen]
    ranges = [tuple(int(x) for x in r.split("-")) for r in args.plies]
    total = Counts(queries, ranges)
    with tempfile.TemporaryDirectory() as folder:
        parts = cut_parts(args.pgn, folder)
        with ThreadPoolExecutor(4) as pool:
            for counts in pool.map(
                    lambda p: replay_part(args.oracle, p[0], p[1], queries, ranges), parts):
                total.add(counts)
    print("games %d (%d stopped at an illegal move)" % (total.games, total.illegal))
    for text, count in zip(args.fen, total.fen):
        print("fen=%s\t%d" % (text, count))
    for text, count in zip(args.plies, total.plies):
        print("plies=%s\t%d" % (text, count))


if __name__ == "__main__":
    main()

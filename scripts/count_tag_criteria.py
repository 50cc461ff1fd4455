#!/usr/bin/env python3
"""Counts, from the tags alone, the games of a PGN file that each of FILTER's
tag criteria selects, and compares them with the counts gambix's FILTER
reports ("Found N games"). An independent reading of the criteria as the
README states them; it shares no code with gambix.

Usage: count_tag_criteria.py PGN [GAMBIX]   (without GAMBIX: counts only)
"""
import os
import re
import subprocess
import sys
import tempfile

TAG = re.compile(rb'^\[(\w+)\s+"(.*)"\]\s*$')


def games(path):
    """The tags of each game, a game beginning at a tag line after move text."""
    tags, in_tags = None, False
    with open(path, "rb") as f:
        for raw in f:
            line = raw.rstrip(b"\r\n")
            m = TAG.match(line) if line.startswith(b"[") else None
            if m:
                if not in_tags:
                    if tags is not None:
                        yield tags
                    tags, in_tags = {}, True
                tags.setdefault(m.group(1).decode("latin-1"), m.group(2).decode("latin-1"))
            elif line.strip():
                in_tags = False
    if tags is not None:
        yield tags


def date_parts(text):
    """Year, month, day as numbers, None for an unknown part; None when the
    text is not a date."""
    pieces = text.split(".")
    if not 1 <= len(pieces) <= 3:
        return None
    parts = []
    for piece in pieces:
        if piece.isdigit():
            parts.append(int(piece))
        elif piece and set(piece) == {"?"}:
            parts.append(None)
        else:
            return None
    return parts + [None] * (3 - len(parts))


def bound(text):
    return [int(p) for p in text.split(".")]


def compare(date, b):
    """-1/0/1 over the parts the bound gives; None when one is unknown."""
    for d, v in zip(date, b):
        if d is None:
            return None
        if d != v:
            return -1 if d < v else 1
    return 0


def date_in(tags, low, high):
    date = date_parts(tags.get("Date", ""))
    if date is None:
        return False
    a, b = compare(date, bound(low)), compare(date, bound(high))
    return a is not None and b is not None and a >= 0 and b <= 0


def elo(tags, low, high=None):
    try:
        w, b = int(tags.get("WhiteElo", "")), int(tags.get("BlackElo", ""))
    except ValueError:
        return False
    return min(w, b) >= low and (high is None or max(w, b) <= high)


def criteria(white, black, event, site):
    has = lambda tag, text: (lambda t: text in t.get(tag, ""))
    return [
        (f"white={white}", has("White", white)),
        (f"black={black}", has("Black", black)),
        ("date=1990", lambda t: date_in(t, "1990", "1990")),
        ("date=2015.10", lambda t: date_in(t, "2015.10", "2015.10")),
        ("date=1990-1999", lambda t: date_in(t, "1990", "1999")),
        ("date=2017.12.01-2018.01.15", lambda t: date_in(t, "2017.12.01", "2018.01.15")),
        ("result=1-0", lambda t: t.get("Result") == "1-0"),
        ("result=1/2-1/2", lambda t: t.get("Result") == "1/2-1/2"),
        ("elo=2500", lambda t: elo(t, 2500)),
        ("elo=2400-2600", lambda t: elo(t, 2400, 2600)),
        (f"event={event}", has("Event", event)),
        (f"site={site}", has("Site", site)),
        (f"white={white} result=1-0", lambda t: white in t.get("White", "") and t.get("Result") == "1-0"),
        ("date=1990-1999 elo=2500", lambda t: date_in(t, "1990", "1999") and elo(t, 2500)),
        (f"black={black} date=2000-2010 result=0-1",
         lambda t: black in t.get("Black", "") and date_in(t, "2000", "2010")
         and t.get("Result") == "0-1"),
    ]


def gambix_count(gambix, pgn, query):
    with tempfile.TemporaryDirectory() as work:
        run = subprocess.run([gambix, "-f", pgn, os.path.join(work, "out.pgn")] + query.split(),
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=work)
        found = re.findall(rb"Found (\d+) games in ", run.stdout)
        return int(found[-1]) if found else None


def main():
    pgn = sys.argv[1]
    gambix = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    table = criteria("Carlsen", "Kasparov", "Olympiad", "Moscow")
    counts = [0] * len(table)
    total = 0
    for tags in games(pgn):
        total += 1
        for i, (_, test) in enumerate(table):
            if test(tags):
                counts[i] += 1
    print(f"{total} games in {pgn}")
    print("| criteria | script | gambix |\n|---|---|---|")
    differ = 0
    for (query, _), count in zip(table, counts):
        theirs = gambix_count(gambix, pgn, query) if gambix else None
        if gambix and theirs != count:
            differ += 1
        print(f"| `{query}` | {count} | {'' if theirs is None else theirs} |")
    if gambix:
        print(f"{differ} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())

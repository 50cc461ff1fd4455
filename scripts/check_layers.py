#!/usr/bin/env python3
"""Checks the #include lines of the source tree against its layers.

Each folder of src/ is a layer; a file may include the headers of its own
folder, and of a lower layer only that layer's umbrella header (the one
named after its folder). Upward includes, includes between layers of the
same rank and includes of another folder's inner headers are reported with
the file and line, and the check fails. System headers for the services of
the operating system belong to the platform layer alone.

Usage: check_layers.py [SRC_DIR]   (default: the src/ beside this script)
"""
import os
import re
import sys

# Lowest first. Layers of one rank may not include each other.
RANKS = {
    "platform": 0,
    "base": 1,
    "support": 2,
    "pgn": 3,
    "chess": 4,
    "index": 4,
    "commands/help": 5,
    "commands/databases": 5,
    "commands/files": 6,
    "commands/filter": 6,
    "commands/indexing": 6,
    "commands/eco": 6,
    "commands/replay": 6,
    "app": 7,
}

SYSTEM_ONLY_IN_PLATFORM = re.compile(
    r"^(unistd\.h|fcntl\.h|dirent\.h|sys/.*|archive\.h|archive_entry\.h|csignal|signal\.h|pwd\.h)$")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def umbrella(layer):
    return f"{layer}/{os.path.basename(layer)}.h"


def check(src):
    problems = []
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            layer = os.path.dirname(rel)
            if layer not in RANKS:
                problems.append(f"{rel}: folder {layer or '.'} is no known layer")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, target = m.groups()
                    where = f"{rel}:{number}: "
                    if kind == "<":
                        if layer != "platform" and SYSTEM_ONLY_IN_PLATFORM.match(target):
                            problems.append(where + f"system header <{target}> outside platform")
                        continue
                    target_layer = os.path.dirname(target)
                    if target_layer == layer:
                        continue
                    if target_layer not in RANKS:
                        problems.append(where + f'"{target}" is in no known layer')
                    elif RANKS[target_layer] >= RANKS[layer]:
                        problems.append(where + f'"{target}" is not below {layer}')
                    elif target != umbrella(target_layer):
                        problems.append(where + f'"{target}" is an inner header of {target_layer}; '
                                        f'include "{umbrella(target_layer)}"')
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    problems = check(src)
    for p in problems:
        print(p)
    if problems:
        print(f"layer check: {len(problems)} problem(s)")
        return 1
    print("layer check: every include points down or within its folder")
    return 0


if __name__ == "__main__":
    sys.exit(main())

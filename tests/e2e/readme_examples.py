#!/usr/bin/env python3
"""The README's examples, run: every indented block that begins with "$ " is
a session of commands, each followed by what it prints. The commands run in
order, with bash, in one folder that holds a copy of examples/ and, for the
examples that work in the database's own folder, sample.pgn; `gambix` is the
program given. What they print is compared as a terminal shows it: a
carriage return starts its line over (a progress line is folded into the
line that overwrites it), tabs stop every eight columns, trailing blanks do
not show, and standard error is on the screen too. The elapsed time and the
sort's time are masked; a line "..." in the README stands for any lines.
Usage: readme_examples.py GAMBIX README"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

MASKS = [
    (re.compile(r"Time elapsed: \d+:\d\d:\d\d"), "Time elapsed: 00:00:00"),
    (re.compile(r"Sorting took \d+ seconds"), "Sorting took 0 seconds"),
]


def sessions(readme):
    """The example blocks, each a list of (command, expected lines)."""
    blocks, block = [], None
    for line in readme.split("\n") + [""]:
        if line.startswith("    ") or (block is not None and line == ""):
            if block is None:
                if not line.startswith("    $ "):
                    continue
                block = []
            block.append(line[4:])
            continue
        if block is not None:
            blocks.append(block)
        block = None
    result = []
    for block in blocks:
        while block and block[-1] == "":
            block.pop()
        steps = []
        for line in block:
            if line.startswith("$ "):
                steps.append((line[2:], []))
            else:
                steps[-1][1].append(line)
        for _, expected in steps:
            while expected and expected[-1] == "":
                expected.pop()
        result.append(steps)
    return result


def on_screen(output):
    lines = []
    for line in output.split("\n"):
        line = line.split("\r")[-1] if "\r" in line.rstrip("\r") else line.rstrip("\r")
        for pattern, mask in MASKS:
            line = pattern.sub(mask, line)
        lines.append(line.expandtabs(8).rstrip())
    while lines and lines[-1] == "":
        lines.pop()
    return lines


def matches(expected, actual):
    """Line by line; "..." takes one or more lines."""
    if not expected:
        return not actual
    if expected[0].strip() == "...":
        return any(matches(expected[1:], actual[n:]) for n in range(1, len(actual) + 1))
    return bool(actual) and expected[0].rstrip() == actual[0] and matches(expected[1:], actual[1:])


def main():
    gambix, readme_path = os.path.abspath(sys.argv[1]), sys.argv[2]
    examples = os.path.join(os.path.dirname(os.path.abspath(readme_path)), "examples")
    with open(readme_path, encoding="utf-8") as f:
        steps = [step for session in sessions(f.read()) for step in session]
    if len(steps) < 8:
        print(f"readme: only {len(steps)} examples found")
        return 1
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        shutil.copytree(examples, os.path.join(work, "examples"))
        shutil.copy(os.path.join(examples, "sample.pgn"), work)
        bin_dir = os.path.join(work, ".bin")
        os.mkdir(bin_dir)
        os.symlink(gambix, os.path.join(bin_dir, "gambix"))
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
        env.pop("GAMBIX_THREADS", None)
        for command, expected in steps:
            run = subprocess.run(["bash", "-c", command], cwd=work, env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            actual = on_screen(run.stdout.decode("utf-8", "replace"))
            if matches(expected, actual):
                continue
            failed += 1
            print(f"--- $ {command}\n    the README shows:")
            print("\n".join("    | " + line for line in expected))
            print("    the run shows:")
            print("\n".join("    | " + line for line in actual))
    print(f"readme: {len(steps) - failed} of {len(steps)} examples as shown")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

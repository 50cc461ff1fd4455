#!/usr/bin/env python3
"""gambix on databases of millions of games, in a memory budget, as one table.

    bench/bench_scale.py BUILD_DIR [--results FILE] [--peers-only]

BUILD_DIR is a release build with the bench tools (make bench-scale passes
build/release). The databases are made by BUILD_DIR/tools/generate_games as
bench.py makes its own (seed 42, 2 % exact and 2 % header duplicates, the
games of the shared corpora), of 5,000,000 and 20,000,000 games, into
BUILD_DIR/bench-data. Databases this large take minutes to make: one that is
present is used as it is (delete it to have it made again).

On each database, with gambix's default memory budget and with
--memory 256M (and GAMBIX_MEMORY=256M; where the gambix at hand has no
--memory option, the variable alone), on every core, it runs INDEX, LIST
and FILTER ECO=... through the index, and REDUCE with the index ready and
with the index to build; grep -c of the Result tags runs as INDEX's peer
and pgn-extract -D as REDUCE's. Every command runs RUNS times (default 3),
pgn-extract PEER_RUNS times (default 1: it takes about 15 minutes at
20,000,000 games), each run with TMP set to a fresh folder, the database
read once before each job to warm the cache. A row shows the median wall
time, the ratio of the medians gambix / peer, the peak memory (the larger
of GNU time's maximum resident size and the resident sizes of the process
tree added up, sampled every 0.2 s), the peak of the workspace folder (TMP)
during the run and the peak of all the disk the run used (the workspace,
what the command wrote and the index it built), each the largest of the
runs, and how many games each side wrote or listed. Files left in the
workspace after a run are named in the note; a command that fails gives a
row that says so and makes the bench end with status 1.

The goals: at the largest database INDEX <= 1.5 x grep -c and
REDUCE <= 0.05 x pgn-extract -D; peak memory <= the budget + 64 MiB in every
row; INDEX's and REDUCE's time growing at most 4.5x from 5,000,000 to
20,000,000 games (1.125 x the ratio of the sizes measured). A closing table
extrapolates to 100,000,000 games from the measured growth.

Every peer measure is kept in BUILD_DIR/bench-data/peers.json with its
time, its CPU time and the load average after it; with REUSE_PEERS=1
pgn-extract -D measured before on the same database, with the same version and as
many runs, is taken from there instead of run again (the table says when it
was measured). --peers-only measures the peers alone and keeps them, so the
slow pgn-extract -D can run on a quiet machine apart from gambix's rows.

Environment: SCALE_GAMES (the sizes, default "5000000 20000000"), RUNS,
PEER_RUNS, REUSE_PEERS; GAMBIX_CORPORA as for bench.py. The table, with the machine, the
commit and the date, goes to --results (default bench/RESULTS-scale.md).
"""

import datetime
import json
import math
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree for the import below
from bench import HERE, find_corpora, find_pgn_extract, games_in, machine, make_database, met

DEFAULT_SIZES = (5_000_000, 20_000_000)
EXTRAPOLATED_GAMES = 100_000_000
DEFAULT_BUDGET_MIB = 1024  # gambix's budget without --memory
SMALL_BUDGET = "256M"
MEMORY_MARGIN_MIB = 64
GROWTH_GOAL, GROWTH_SIZES = 4.5, 4  # at most 4.5x the time for 4x the games
SAMPLE_SECONDS = 0.2
PAGE = os.sysconf("SC_PAGE_SIZE")
MIB = 1 << 20

# The jobs. Commands are shell text, run in the job's folder; {name} stands
# for a value of Scale.size's values. `before` runs untimed ahead of every
# run; `watch` names the folders of the work place (besides the job's folder
# and the workspace) whose growth counts as disk the run used;
# `needs_index`: the job reads the index the set-up built. A count is ("games", FILE): the games in a file
# the command wrote; ("stdout", REGEX): a number it printed; ("lines", FILE,
# REGEX): the lines of a file that match; ("file", FILE): the number a file
# holds.
JOBS = [
    dict(key="index", job="INDEX", peer="grep", goal=1.5, growth=True,
         before="rm -f {index_dir}/db.pgi", watch=("index",),
         gambix="{gambix} -i {index_dir}/db.pgn", count=("stdout", rb"(\d+) entries written")),
    dict(key="list", job="LIST, indexed", needs_index=True,
         before="rm -f list.txt",
         gambix="{gambix} -l {indexed} >list.txt", count=("lines", "list.txt", "^[0-9]+> ")),
    dict(key="eco-filter", job="FILTER ECO={eco}, indexed", needs_index=True,
         before="rm -f g.pgn",
         gambix="{gambix} -f {indexed} g.pgn ECO={eco}", count=("games", "g.pgn")),
    dict(key="reduce", job="REDUCE, index ready", peer="pgn-extract", goal=0.05, growth=True,
         needs_index=True, before="rm -f g.pgn",
         gambix="{gambix} -r {indexed} g.pgn", count=("games", "g.pgn")),
    dict(key="reduce-build", job="REDUCE, index built", peer="pgn-extract", goal=0.05,
         growth=True, before="rm -f g.pgn {fresh_dir}/db.pgi", watch=("fresh",),
         gambix="{gambix} -r {fresh_dir}/db.pgn g.pgn", count=("games", "g.pgn")),
]

PEERS = {
    "grep": dict(name="grep -c", command="grep -c '^\\[Result ' {plain} >count.txt",
                 count=("file", "count.txt"), before="rm -f count.txt"),
    "pgn-extract": dict(name="pgn-extract -D", command="{pgn_extract} -s -D -o c.pgn {plain}",
                        count=("games", "c.pgn"), before="rm -f c.pgn", after="rm -f c.pgn"),
}


def fail(message):
    print(f"bench-scale: {message}", file=sys.stderr)
    sys.exit(1)


def folder_bytes(folder):
    """The disk the files under a folder take (allocated blocks; links not followed)."""
    total = 0
    for root, _, files in os.walk(folder):
        for name in files:
            try:
                total += os.lstat(os.path.join(root, name)).st_blocks * 512
            except FileNotFoundError:  # removed while we looked
                pass
    return total


def tree_rss(pid):
    """The resident bytes of a process and all its descendants, added up."""
    total, pending = 0, [pid]
    while pending:
        p = pending.pop()
        try:
            with open(f"/proc/{p}/statm") as f:
                total += int(f.read().split()[1]) * PAGE
            for task in os.listdir(f"/proc/{p}/task"):
                with open(f"/proc/{p}/task/{task}/children") as f:
                    pending += [int(c) for c in f.read().split()]
        except (FileNotFoundError, ProcessLookupError, ValueError):
            pass
    return total


def tail(path, size=1 << 16):
    with open(path, "rb") as f:
        f.seek(max(0, os.path.getsize(path) - size))
        return f.read()


def last_line(output):
    lines = [l for l in output.decode(errors="replace").replace("\r", "\n").splitlines() if l.strip()]
    return lines[-1].strip() if lines else "no output"


class Run:
    """One measured run of shell text: wall seconds, status, the tail of its
    output, peak memory, peak workspace and peak disk, files left behind."""

    def __init__(self, command, cwd, env, workspace, watched, output_path):
        os.makedirs(workspace)
        env = dict(env, TMP=workspace)
        watched = [cwd, *watched]
        base = sum(folder_bytes(w) for w in watched)
        peak_file = output_path + ".peak"
        text = f"/usr/bin/time -f '%M %U %S' -o {shlex.quote(peak_file)} {command}"
        rss = workspace_peak = disk_peak = 0
        self.cpu_seconds = None
        with open(output_path, "wb") as output:
            start = time.perf_counter()
            process = subprocess.Popen(["bash", "-c", text], cwd=cwd, env=env,
                                       stdout=output, stderr=subprocess.STDOUT)
            while True:
                try:
                    process.wait(timeout=SAMPLE_SECONDS)
                    break
                except subprocess.TimeoutExpired:
                    pass
                rss = max(rss, tree_rss(process.pid))
                used = folder_bytes(workspace)
                workspace_peak = max(workspace_peak, used)
                disk_peak = max(disk_peak, used + sum(folder_bytes(w) for w in watched) - base)
            self.seconds = time.perf_counter() - start
        self.status = process.returncode
        used = folder_bytes(workspace)
        self.workspace_mib = max(workspace_peak, used) / MIB
        self.disk_mib = max(disk_peak, used + sum(folder_bytes(w) for w in watched) - base) / MIB
        self.left = sorted(os.listdir(workspace))
        shutil.rmtree(workspace)
        try:
            with open(peak_file) as f:
                kib, user, system = f.read().split("\n")[-2].split()
            rss = max(rss, int(kib) * 1024)
            self.cpu_seconds = float(user) + float(system)
            os.remove(peak_file)
        except (FileNotFoundError, ValueError, IndexError):  # no line from time
            pass
        self.peak_mib = rss / MIB
        self.output = tail(output_path)


class Scale:
    def __init__(self, build, runs, peer_runs, peers_only=False, reuse_peers=False):
        self.build = build
        self.peers_only, self.reuse_peers = peers_only, reuse_peers
        self.peer_file = os.path.join(build, "bench-data", "peers.json")
        self.runs, self.peer_runs = runs, peer_runs
        self.threads = len(os.sched_getaffinity(0))
        self.gambix = os.path.join(build, "gambix")
        self.generator = os.path.join(build, "tools", "generate_games")
        self.data = os.path.join(build, "bench-data")
        self.pgn_extract = find_pgn_extract()
        self.corpora = None
        self.failed = False
        os.makedirs(self.data, exist_ok=True)
        env = {k: v for k, v in os.environ.items() if k not in ("GAMBIX_MEMORY", "GAMBIX_THREADS")}
        self.env = dict(env, LC_ALL="C")
        probe = subprocess.run([self.gambix, "--memory", SMALL_BUDGET, "--version"],
                               capture_output=True, env=self.env)
        self.has_memory_option = probe.returncode == 0 and probe.stdout.startswith(b"gambix ")

    def budgets(self):
        """(label, budget MiB, gambix prefix, environment) for each budget."""
        small_mib = int(SMALL_BUDGET[:-1])
        option = f" --memory {SMALL_BUDGET}" if self.has_memory_option else ""
        label = SMALL_BUDGET if self.has_memory_option else f"{SMALL_BUDGET} (GAMBIX_MEMORY only)"
        return [("default", DEFAULT_BUDGET_MIB, self.gambix, self.env),
                (label, small_mib, self.gambix + option, dict(self.env, GAMBIX_MEMORY=SMALL_BUDGET))]

    def database(self, games):
        """The database of GAMES games: used as it is when present, made otherwise."""
        path = os.path.join(self.data, f"games-{games}.pgn")
        if os.path.exists(path):
            return path
        need = games * 800  # bytes, with some room: a game takes some 700
        free = shutil.disk_usage(self.data).free
        if free < 2 * need:
            fail(f"{free / 1e9:.1f} GB free beside {path}: making and running it needs "
                 f"some {2 * need / 1e9:.1f} GB")
        self.corpora = self.corpora or find_corpora()
        make_database(self.generator, self.corpora, games, path)
        return path

    def facts(self, path):
        """The games of a database and its ECO code nearest to 1 % of them,
        kept beside it (PATH.facts) while the database stays as it is."""
        stat = os.stat(path)
        stamp = [stat.st_size, stat.st_mtime]
        cache = path + ".facts"
        if os.path.exists(cache):
            with open(cache) as f:
                facts = json.load(f)
            if facts.get("stamp") == stamp:
                return facts["games"], facts["eco"]
        ecos = {}
        with subprocess.Popen(["grep", "-a", "-o", "-E", '^\\[ECO "[^"]*"', path],
                              stdout=subprocess.PIPE) as grep:
            for line in grep.stdout:
                code = line.split(b'"')[1].decode(errors="replace")
                ecos[code] = ecos.get(code, 0) + 1
        games = games_in([path])
        eco = min(sorted(ecos), key=lambda code: abs(ecos[code] / games - 0.01))
        with open(cache, "w") as f:
            json.dump(dict(stamp=stamp, games=games, eco=eco), f)
        return games, eco

    def count(self, spec, folder, output):
        kind = spec[0]
        if kind == "stdout":
            found = re.findall(spec[1], output)
            return int(found[-1]) if found else None
        path = os.path.join(folder, spec[1])
        if kind == "games":
            return games_in([path]) if os.path.exists(path) else None
        if kind == "lines":
            done = subprocess.run(["grep", "-c", "-E", spec[2], path], capture_output=True)
            return int(done.stdout or 0)
        with open(path) as f:
            return int(f.read().strip())

    def measure(self, name, command, before, folder, env, watched, count, runs):
        """RUNS runs of a command: a row's measures, or a failure."""
        work = os.path.dirname(folder)
        subprocess.run(f"cat {shlex.quote(self.database_path)} >/dev/null", shell=True)
        results = []
        for i in range(runs):
            subprocess.run(["bash", "-c", before], cwd=folder, check=True)
            print(f"  {name}: run {i + 1} of {runs} ...", flush=True)
            run = Run(command, folder, env, os.path.join(work, "tmp"), watched,
                      os.path.join(work, ".output"))
            if run.status != 0:
                self.failed = True
                return dict(failed=f"failed with status {run.status}: {last_line(run.output)}")
            results.append(run)
        last = results[-1]
        cpu = [r.cpu_seconds for r in results if r.cpu_seconds is not None]
        return dict(seconds=statistics.median(r.seconds for r in results),
                    cpu_seconds=statistics.median(cpu) if cpu else None,
                    peak_mib=max(r.peak_mib for r in results),
                    workspace_mib=max(r.workspace_mib for r in results),
                    disk_mib=max(r.disk_mib for r in results),
                    left=sorted({n for r in results for n in r.left}),
                    count=self.count(count, folder, last.output))

    def size(self, games_wanted):
        database = self.database_path = self.database(games_wanted)
        games, eco = self.facts(database)
        # The runs write an index, the output and their sorts' runs beside it.
        free, wanted = shutil.disk_usage(self.data).free, 2 * os.path.getsize(database)
        if free < wanted:
            print(f"bench-scale: warning: {free / 1e9:.1f} GB free, the runs on {database} may "
                  f"need some {wanted / 1e9:.1f} GB", file=sys.stderr, flush=True)
        work = os.path.join(self.data, f"scale-work-{games_wanted}")
        shutil.rmtree(work, ignore_errors=True)
        values = dict(gambix="", pgn_extract=shlex.quote(self.pgn_extract), eco=eco)
        for name in ("plain", "indexed", "index", "fresh"):
            os.makedirs(os.path.join(work, name))
            os.symlink(database, os.path.join(work, name, "db.pgn"))
            values[f"{name}_dir"] = shlex.quote(os.path.join(work, name))
        values.update(plain=shlex.quote(f"{work}/plain/db.pgn"),
                      indexed=shlex.quote(f"{work}/indexed/db.pgn"))
        rows, peers = [], {}
        if not self.peers_only:
            rows = self.gambix_rows(games, eco, work, values)
        for key, peer in PEERS.items():
            folder = os.path.join(work, f"peer-{key}")
            os.makedirs(folder)
            runs = self.peer_runs if key == "pgn-extract" else self.runs
            peers[key] = self.peer(key, peer, runs, values, folder, database, games)
            shutil.rmtree(folder)
        shutil.rmtree(work)
        return dict(games=games, bytes=os.path.getsize(database), rows=rows, peers=peers)

    def peer(self, key, peer, runs, values, folder, database, games):
        """A peer's measures: from peers.json when asked to reuse them and the
        same database and peer were measured as often before, else run now
        and kept there."""
        stat = os.stat(database)
        version = subprocess.run([self.pgn_extract, "--version"], stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True).stdout.strip()
        stamp = f"{key}|{database}|{stat.st_size}|{stat.st_mtime}|{version}|{runs}"
        stored = {}
        if os.path.exists(self.peer_file):
            with open(self.peer_file) as f:
                stored = json.load(f)
        if self.reuse_peers and key == "pgn-extract" and stamp in stored:
            print(f"  {games:,} games, {peer['name']}: measured {stored[stamp]['measured']}, "
                  "reused", flush=True)
            return stored[stamp]
        result = self.measure(f"{games:,} games, {peer['name']}",
                              peer["command"].format(**values), peer["before"], folder,
                              self.env, [], peer["count"], runs)
        load = os.getloadavg()[0]
        result.update(name=peer["name"], runs=runs, load=round(load, 1),
                      measured=datetime.datetime.now().strftime("%Y-%m-%d %H:%M"))
        if "failed" not in result:
            stored[stamp] = result
            with open(self.peer_file, "w") as f:
                json.dump(stored, f, indent=1)
        return result

    def gambix_rows(self, games, eco, work, values):
        print(f"{games:,} games: the index for the jobs that read one ...", flush=True)
        setup = Run(f"{shlex.quote(self.gambix)} -i indexed/db.pgn", work, self.env,
                    os.path.join(work, "tmp"), [], os.path.join(work, ".output"))
        no_index = None
        if setup.status != 0:
            no_index = f"not measured: the index could not be built ({last_line(setup.output)})"
            self.failed = True
        rows = []
        for label, budget_mib, gambix, env in self.budgets():
            for job in JOBS:
                row = dict(key=job["key"], job=job["job"].format(eco=eco), games=games,
                           budget=label, budget_mib=budget_mib, peer=job.get("peer"),
                           goal=job.get("goal"), growth=job.get("growth", False))
                rows.append(row)
                if job.get("needs_index") and no_index:
                    row["failed"] = no_index
                    continue
                folder = os.path.join(work, f"{job['key']}-{len(rows)}")
                os.makedirs(folder)
                row.update(self.measure(
                    f"{games:,} games, {row['job']}, budget {label}",
                    job["gambix"].format(**dict(values, gambix=gambix)),
                    job.get("before", "true").format(**values), folder, env,
                    [os.path.join(work, d) for d in job.get("watch", ())],
                    job["count"], self.runs))
                shutil.rmtree(folder)
        return rows


def plural(n, word):
    return f"{n} {word}{'' if n == 1 else 's'}"


COLUMNS = ["job", "games", "budget", "gambix s", "peer", "peer s", "ratio", "goal", "met",
           "peak MiB", "goal", "met", "workspace peak MiB", "disk used MiB", "games gambix",
           "games peer", "note"]
LEFT_ALIGNED = {"job", "budget", "peer", "met", "note"}


def row_line(cells):
    return "| " + " | ".join(cells) + " |"


def number(value):
    return "" if value is None else str(value)


def table(result, largest):
    lines = [row_line(COLUMNS),
             "|" + "|".join("---" if c in LEFT_ALIGNED else "---:" for c in COLUMNS) + "|"]
    for r in result["rows"]:
        cells = dict(job=r["job"], games=f"{r['games']:,}", budget=r["budget"])
        peer = result["peers"].get(r["peer"]) if r["peer"] else None
        if "failed" in r:
            lines.append(row_line([cells.get(c, "") for c in COLUMNS[:3]] + [""] * 13 + [r["failed"]]))
            continue
        ratio = [""] * 5  # peer, peer s, ratio, goal, met
        if peer and "failed" in peer:
            ratio = [peer["name"], "", "", "", peer["failed"]]
        elif peer:
            value = r["seconds"] / peer["seconds"]
            goal = r["goal"] if largest else None
            ratio = [peer["name"], f"{peer['seconds']:.2f}", f"{value:.3f}",
                     f"<= {goal:g}" if goal else "", met(value, goal) if goal else ""]
        memory_goal = r["budget_mib"] + MEMORY_MARGIN_MIB
        note = "left in the workspace: " + ", ".join(r["left"]) if r["left"] else ""
        lines.append(row_line(
            [cells["job"], cells["games"], cells["budget"], f"{r['seconds']:.2f}", *ratio,
             f"{r['peak_mib']:.0f}", f"<= {memory_goal}", met(r["peak_mib"], memory_goal),
             f"{r['workspace_mib']:.0f}", f"{r['disk_mib']:.0f}", number(r["count"]),
             number(peer.get("count")) if peer else "", note]))
    return lines


def peer_table(results):
    lines = ["| peer | games | runs | s (median) | cpu s (median) | peak MiB | disk used MiB "
             "| games | measured | load average |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---|---:|"]
    for result in results:
        for peer in result["peers"].values():
            if "failed" in peer:
                lines.append(f"| {peer['name']} | {result['games']:,} | {peer['runs']} "
                             f"| {peer['failed']} | | | | | | |")
                continue
            cpu = "" if peer.get("cpu_seconds") is None else f"{peer['cpu_seconds']:.2f}"
            lines.append(f"| {peer['name']} | {result['games']:,} | {peer['runs']} "
                         f"| {peer['seconds']:.2f} | {cpu} "
                         f"| {peer['peak_mib']:.0f} | {peer['disk_mib']:.0f} "
                         f"| {'' if peer['count'] is None else peer['count']} "
                         f"| {peer.get('measured', '')} | {number(peer.get('load'))} |")
    return lines


def growth_lines(small, large):
    """Growth of the jobs with a growth goal, smallest to largest database,
    and from it the extrapolation to EXTRAPOLATED_GAMES."""
    factor = large["games"] / small["games"]
    goal = GROWTH_GOAL * factor / GROWTH_SIZES
    summary = ["| measure | value | goal | met |", "|---|---:|---:|---|"]
    ahead = EXTRAPOLATED_GAMES / large["games"]
    extrapolated = [f"| job | budget | s at {large['games']:,} | growth | s at "
                    f"{EXTRAPOLATED_GAMES:,} | database GB | workspace peak GB | disk used GB |",
                    "|---|---|---:|---:|---:|---:|---:|---:|"]
    for a, b in zip(small["rows"], large["rows"]):
        if not a["growth"]:
            continue
        name = (f"growth of {a['job']}, budget {a['budget']}, {small['games']:,} to "
                f"{large['games']:,} games")
        if "failed" in a or "failed" in b:
            summary.append(f"| {name} | | <= {goal:.2f}x | not measured: a run failed |")
            continue
        growth = b["seconds"] / a["seconds"]
        summary.append(f"| {name} | {growth:.2f}x | <= {goal:.2f}x | {met(growth, goal)} |")
        exponent = math.log(growth) / math.log(factor)
        extrapolated.append(
            f"| {a['job']} | {a['budget']} | {b['seconds']:.1f} | {growth:.2f}x "
            f"| {b['seconds'] * ahead ** exponent:,.0f} | {large['bytes'] * ahead / 1e9:.1f} "
            f"| {b['workspace_mib'] * MIB * ahead / 1e9:.1f} | {b['disk_mib'] * MIB * ahead / 1e9:.1f} |")
    return summary, extrapolated, ahead


def main():
    args = sys.argv[1:]
    results = os.path.join(HERE, "RESULTS-scale.md")
    if "--results" in args:
        results = args[args.index("--results") + 1]
    build = os.path.abspath(args[0] if args and not args[0].startswith("--") else "build/release")
    sizes = [int(n) for n in os.environ.get("SCALE_GAMES", "").split()] or list(DEFAULT_SIZES)
    scale = Scale(build, int(os.environ.get("RUNS", "3")), int(os.environ.get("PEER_RUNS", "1")),
                  peers_only="--peers-only" in args, reuse_peers=os.environ.get("REUSE_PEERS") == "1")
    measured = [scale.size(n) for n in sorted(sizes)]
    if scale.peers_only:
        print("\n".join(["Peers:", ""] + peer_table(measured)))
        print(f"kept in {scale.peer_file}")
        return
    stamp = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    version = subprocess.run([scale.pgn_extract, "--version"], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True).stdout.strip()
    commit = subprocess.run(["git", "-C", HERE, "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip()
    largest = measured[-1]["games"]
    text = ["# Benchmark results: millions of games", "",
            f"{stamp}, {machine()}, commit {commit or 'unknown'}, {version}; gambix on every core "
            f"({scale.threads} threads), median of {plural(scale.runs, 'run')} of each command, "
            f"{plural(scale.peer_runs, 'run')} of pgn-extract -D, "
            "grep -c as often as gambix; warm cache, TMP a fresh folder for every run. Ratio: "
            "median gambix / median peer, its goal at the largest database "
            f"({largest:,} games). Peak memory: the larger of the largest process's maximum "
            "resident size and the sampled sum over the process tree, goal the budget + "
            f"{MEMORY_MARGIN_MIB} MiB (default budget {DEFAULT_BUDGET_MIB} MiB). Workspace "
            "peak: the TMP folder, sampled every 0.2 s; disk used: the workspace, the output "
            "and the index the run wrote, at their peak. Peaks are the largest of the runs.", ""]
    for result in measured:
        text += table(result, result["games"] == largest) + [""]
    text += ["Peers (the same runs serve every budget's rows):", ""] + peer_table(measured) + [""]
    if len(measured) > 1:
        summary, extrapolated, ahead = growth_lines(measured[0], measured[-1])
        text += summary + [""]
        text += [f"Extrapolated to {EXTRAPOLATED_GAMES:,} games: the time grows as it grew from "
                 f"{measured[0]['games']:,} to {largest:,} games (the same power of the number of "
                 f"games), the database and the disk in proportion ({ahead:g}x).", ""]
        text += extrapolated + [""]
    print("\n".join(text))
    with open(results, "w") as f:
        f.write("\n".join(text))
    print(f"written to {results}")
    if scale.failed:
        fail("a command failed (see the table)")


if __name__ == "__main__":
    main()

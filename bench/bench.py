#!/usr/bin/env python3
"""gambix against the tools its users would pick instead, as one table.

    bench/bench.py BUILD_DIR [--quick] [--peers-only] [--results FILE]

BUILD_DIR is a release build with the bench tools (make bench passes
build/release). The databases are made by BUILD_DIR/tools/generate_games from
the real games of the shared corpora (../shared/corpora/unpack, or the folder
$GAMBIX_CORPORA): 100,000 and 1,000,000 games (--quick: 100,000 only), seed
42, 2 % exact and 2 % header duplicates. They are kept in
BUILD_DIR/bench-data and made again only when the generator is newer.

Every job runs a gambix command and the command a user would run instead on
the same file: one untimed run of each to warm the cache, then RUNS
(default 5) rounds, each running gambix on one thread (--threads 1), gambix
on every core the bench may use (--threads N) and the peer, in turn. The
table shows the median wall time of each, the medians of the pairwise
ratios gambix / peer (one thread and all cores) and of the speed-up (one
thread / all cores), each with its goal, gambix's peak resident memory at
one thread and at all cores, and how many games each side wrote or
selected. A command
that fails (exit status not 0) stops the bench; a gambix command that says
it is not available yet gives a row that says so. The table, with the
machine's core count and the date, goes to --results (default
bench/RESULTS.md).

pgn-extract, the slow peer, can be measured apart from gambix, on a quiet
machine: every pgn-extract measure is kept in BUILD_DIR/bench-data/
bench-peers.json with its times, its count and the load average after it.
--peers-only runs pgn-extract's rounds alone and keeps them; with
REUSE_PEERS=1 a job whose pgn-extract command was measured before on the
same database, with the same version and as many rounds, takes its times
from there and runs only gambix's rounds (its ratios are then gambix's
median over the kept median, and the table says when the peers were
measured).
"""

import datetime
import glob
import json
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (100_000, 1_000_000)
SEED, EXACT_PERCENT, HEADER_PERCENT = 42, 2, 2
GROWTH_GOAL = 11.0
MEMORY_GOAL_MIB = 700
# The bound on the peak memory of a command that reads a database in
# sequence, on many threads: a base and a share for each thread.
THREAD_MEMORY_BASE_MIB, THREAD_MEMORY_MIB = 64, 16
SEQUENTIAL = {"stats", "stats-zst", "stats-gz", "break", "join", "player-filter", "seteco",
              "position-filter", "replay", "validate"}
NOT_AVAILABLE = re.compile(rb"not available yet")

# The reference game of the position filter: the Najdorf Sicilian, reached
# in a few per cent of master games. gambix reads the first game of a PGN
# file (a game starts at a tag line); pgn-extract -x reads bare move lines.
REFERENCE_MOVES = "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 *\n"

# The jobs. Commands are shell text run in a folder of their own; {name}
# stands for a path or value of the database at hand (see Bench.values).
# `before` runs untimed ahead of each run of either side. A count is
# ("games", GLOB): the games in the files the command wrote (one White tag
# line each); ("stdout", REGEX): a number the command printed; ("file",
# PATH): the number a file holds; ("passed",): every game of the database,
# the command having succeeded.
JOBS = [
    dict(key="stats", job="statistics", goal=1.0, goal_all=0.25, speedup=4,
         gambix="{gambix} -s {plain}", gambix_count=("stdout", rb"TOTAL:\s+(\d+)"),
         peer="grep -c '^\\[Result ' {plain} >count.txt", peer_count=("file", "count.txt"),
         note="grep counts the Result tags"),
    dict(key="stats-zst", job="statistics, zstd-compressed", goal=1.2,
         gambix="{gambix} -s {zst}", gambix_count=("stdout", rb"TOTAL:\s+(\d+)"),
         peer="zstd -dc {zst} | grep -c '^\\[Result ' >count.txt", peer_count=("file", "count.txt"),
         note="the database compressed by zstd at its default level; the peer decompresses in a "
              "process of its own"),
    dict(key="stats-gz", job="statistics, gzip-compressed", goal=1.2,
         gambix="{gambix} -s {gz}", gambix_count=("stdout", rb"TOTAL:\s+(\d+)"),
         peer="gzip -dc {gz} | grep -c '^\\[Result ' >count.txt", peer_count=("file", "count.txt"),
         note="the database compressed by gzip at its default level; the peer decompresses in a "
              "process of its own"),
    dict(key="break", job="split by 1000", goal=1.2,
         before="rm -rf g s && mkdir g s",
         gambix="{gambix} -b {plain} g 1000", gambix_count=("games", "g/*"),
         peer="split -l {lines_per_1000} -a 4 -d {plain} s/part", peer_count=("games", "s/*"),
         note="split -l {lines_per_1000}: the mean number of lines of 1000 games"),
    dict(key="join", job="join 100 files", goal=1.2,
         before="rm -f g.pgn c.pgn",
         gambix="{gambix} -j {join_dir} g.pgn", gambix_count=("games", "g.pgn"),
         peer="cat {join_dir}/* >c.pgn", peer_count=("games", "c.pgn"),
         note="the same 100 parts of the database, cut at game boundaries"),
    dict(key="index", job="index", goal=1.5, goal_all=1.0, speedup=3, growth="INDEX",
         gambix="{gambix} -i {indexed}", gambix_count=("stdout", rb"(\d+) entries written"),
         peer="grep -c '^\\[Result ' {indexed} >count.txt", peer_count=("file", "count.txt"),
         note="grep counts the Result tags of the same file"),
    dict(key="eco-filter", job="ECO filter, indexed, ~1 % of games", goal=0.03,
         gambix="{gambix} -f {indexed} g.pgn ECO={eco}", gambix_count=("games", "g.pgn"),
         peer="{gambix} -f {plain} c.pgn ECO={eco}", peer_count=("games", "c.pgn"),
         note="ECO={eco}; the peer is the same filter without the index"),
    dict(key="player-filter", job="player filter", goal=0.05, goal_all=0.01, speedup=5,
         gambix="{gambix} -f {plain} g.pgn player={player}", gambix_count=("games", "g.pgn"),
         peer="{pgn_extract} -s -Tp{player} -o c.pgn {plain}", peer_count=("games", "c.pgn"),
         note="player={player}, no index on either side"),
    # Tag criteria read the file in sequence on both sides. pgn-extract's
    # tag file ANDs its tags and ORs the values of one tag: White as a
    # substring (--tagsubstr, as white= looks), the ECO range as the
    # prefixes B2 to B9, the year as a Date range and both ratings.
    dict(key="white-eco-filter", job="white= and ECO= filter", goal=0.05, goal_all=0.02,
         gambix="{gambix} -f {plain} g.pgn white={player} ECO=B20-B99",
         gambix_count=("games", "g.pgn"),
         peer="{pgn_extract} -s --tagsubstr -t{white_eco_tags} -o c.pgn {plain}",
         peer_count=("games", "c.pgn"),
         note="white={player} ECO=B20-B99; the peer's tag file: White \"{player}\" and "
              "ECO \"B2\" to ECO \"B9\""),
    dict(key="date-elo-filter", job="date= and elo= filter", goal=0.05, goal_all=0.02,
         gambix="{gambix} -f {plain} g.pgn date=2015 elo=2600", gambix_count=("games", "g.pgn"),
         peer="{pgn_extract} -s -t{date_elo_tags} -o c.pgn {plain}",
         peer_count=("games", "c.pgn"),
         note="date=2015 elo=2600; the peer's tag file: Date >= 2015.01.01, Date <= 2015.12.31, "
              "WhiteElo and BlackElo >= 2600. The generated dates run a day a game from "
              "1000.01.01, so only the larger database has games of 2015"),
    dict(key="reduce", job="duplicates, index ready", goal=0.05, goal_all=0.02, speedup=3,
         growth="REDUCE",
         gambix="{gambix} -r {indexed} g.pgn", gambix_count=("games", "g.pgn"),
         peer="{pgn_extract} -s -D -o c.pgn {plain}", peer_count=("games", "c.pgn"),
         note="games kept. The rules differ: pgn-extract -D drops a game whose moves an "
              "earlier game has; gambix drops one whose header another has, or whose moves "
              "another has with the same date or a player in common. Beyond the corpora's some 637,000 "
              "games the database repeats them under new names: pgn-extract drops those, "
              "gambix keeps them"),
    dict(key="reduce-build", job="duplicates, index built", goal=0.07,
         before="rm -f {fresh_index}",
         gambix="{gambix} -r {fresh} g.pgn", gambix_count=("games", "g.pgn"),
         peer="{pgn_extract} -s -D -o c.pgn {plain}", peer_count=("games", "c.pgn"),
         note="as above, gambix building the index first"),
    dict(key="seteco", job="ECO classification", goal=0.07, goal_all=0.01, speedup=10,
         growth="SETECOALL",
         gambix="{gambix} -ea {plain} g.pgn {eco_db}", gambix_count=("games", "g.pgn"),
         peer="{pgn_extract} -s -e{eco_db} -o c.pgn {plain}", peer_count=("games", "c.pgn"),
         note="both write every game, with the codes of the corpora's eco.pgn"),
    dict(key="position-filter", job="position filter", goal=0.07, goal_all=0.01, speedup=10,
         gambix="{gambix} -f {plain} g.pgn position={reference}", gambix_count=("games", "g.pgn"),
         peer="{pgn_extract} -s -x{reference_moves} -o c.pgn {plain}",
         peer_count=("games", "c.pgn"),
         note="Najdorf position; gambix looks from half-move n-3 of the reference on, "
              "pgn-extract at every half-move"),
    dict(key="replay", job="replay check", goal=0.05, goal_all=0.01, speedup=10,
         gambix="{gambix} -t {plain} g.out", gambix_count=("passed",),
         peer="{pgn_extract} -r {plain}", peer_count=("stdout", rb"(\d+) games matched"),
         note="games replayed; gambix -t stops at the first game that fails, so all "
              "passed; pgn-extract counts the games it matched"),
    # VALIDATE ends with status 1 when a game is bad: that is its answer,
    # not a failure of the run.
    dict(key="validate", job="legality check", goal=0.1, goal_all=0.01, speedup=10,
         gambix="{gambix} -v {plain} report.txt || test $? = 1",
         gambix_count=("stdout", rb"(\d+) games, \d+ valid"),
         peer="{pgn_extract} -r {plain}", peer_count=("stdout", rb"(\d+) games matched"),
         note="games checked by the full rules; both go on past a bad game"),
]


def fail(message, output=b""):
    print(f"bench: {message}", file=sys.stderr)
    if output:
        tail = output.decode(errors="replace").replace("\r", "\n").splitlines()[-20:]
        print("\n".join(tail), file=sys.stderr)
    sys.exit(1)


def run(command, cwd, env):
    """Runs shell text; returns (wall seconds, exit status, output).

    The output goes to a file, not a pipe or /dev/null: GNU grep stops at
    the first match when its output is /dev/null."""
    with open(os.path.join(cwd, ".output"), "w+b") as output:
        start = time.perf_counter()
        status = subprocess.run(["bash", "-c", command], cwd=cwd, env=env,
                                stdout=output, stderr=subprocess.STDOUT).returncode
        seconds = time.perf_counter() - start
        output.seek(0)
        return seconds, status, output.read()


def checked(command, cwd, env):
    seconds, status, output = run(command, cwd, env)
    if status != 0:
        fail(f"this command failed with status {status}: {command}", output)
    return seconds, output


def games_in(paths):
    """Games in PGN files, counted by their White tag lines (one a game)."""
    mark = b'\n[White "'
    total = 0
    for path in paths:
        with open(path, "rb") as f:
            tail = b"\n"
            while chunk := f.read(1 << 22):
                text = tail + chunk
                total += text.count(mark)
                tail = text[-(len(mark) - 1):]
    return total


def database_facts(path):
    """The ECO code nearest to 1 % of the games and the most frequent White surname."""
    lines = subprocess.run(["grep", "-a", "-E", '^\\[(ECO|White) "', path],
                           capture_output=True, check=True).stdout.splitlines()
    ecos, whites = {}, {}
    for line in lines:
        value = line.split(b'"')[1].decode(errors="replace")
        if line.startswith(b"[ECO"):
            ecos[value] = ecos.get(value, 0) + 1
        else:
            surname = re.split(r"[, ]", value)[0]
            if len(surname) > 3:
                whites[surname] = whites.get(surname, 0) + 1
    games = games_in([path])
    eco = min(sorted(ecos), key=lambda code: abs(ecos[code] / games - 0.01))
    player = max(sorted(whites), key=lambda name: whites[name])
    return games, eco, player


def make_database(generator, corpora, games, path):
    """Writes the generated database of GAMES games to PATH (by way of PATH.part)."""
    sources = [f"{corpora}/large/pgnmentor-players.pgn", f"{corpora}/large/gnuchess-book_1.02.pgn"]
    sources += sorted(os.path.join(corpora, "medium", n)
                      for n in os.listdir(os.path.join(corpora, "medium")) if n.endswith(".pgn"))
    print(f"making {path} ...", flush=True)
    subprocess.run([generator, str(games), str(SEED), str(EXACT_PERCENT),
                    str(HEADER_PERCENT), path + ".part", *sources], check=True)
    os.replace(path + ".part", path)


def find_corpora():
    """The folder of the unpacked shared corpora ($GAMBIX_CORPORA first); stops the bench without."""
    corpora = os.environ.get("GAMBIX_CORPORA") or subprocess.run(
        [os.path.join(HERE, "..", "..", "shared", "corpora", "unpack")],
        capture_output=True, text=True).stdout.strip()
    if not corpora or not os.path.isdir(corpora):
        fail("the shared corpora (../shared/corpora) are not available")
    return corpora


def find_pgn_extract():
    """pgn-extract's path (Debian puts it in /usr/games); stops the bench without."""
    path = shutil.which("pgn-extract", path=os.environ.get("PATH", "") + ":/usr/games")
    if not path:
        fail("pgn-extract is missing (make bench installs it)")
    return path


class Bench:
    def __init__(self, build, corpora, runs, peers_only=False, reuse_peers=False):
        self.build = build
        self.corpora = corpora
        self.runs = runs
        self.peers_only, self.reuse_peers = peers_only, reuse_peers
        self.peer_file = os.path.join(build, "bench-data", "bench-peers.json")
        self.reused = []  # when the reused peers were measured, and the load then
        self.measured = set()  # the peers --peers-only has measured in this run
        self.threads = len(os.sched_getaffinity(0))
        self.gambix = os.path.join(build, "gambix")
        self.generator = os.path.join(build, "tools", "generate_games")
        self.data = os.path.join(build, "bench-data")
        self.pgn_extract = find_pgn_extract()
        os.makedirs(self.data, exist_ok=True)

    def database(self, games):
        """The generated database of GAMES games, made when missing or older than the generator."""
        path = os.path.join(self.data, f"games-{games}.pgn")
        if os.path.exists(path) and os.path.getmtime(path) >= os.path.getmtime(self.generator):
            return path
        make_database(self.generator, self.corpora, games, path)
        return path

    def compressed(self, database, suffix, tool):
        """The database compressed by a tool at its default level, made when missing or older."""
        path = database + suffix
        if os.path.exists(path) and os.path.getmtime(path) >= os.path.getmtime(database):
            return path
        print(f"making {path} ...", flush=True)
        with open(path + ".part", "wb") as out:
            subprocess.run([tool, "-c", database], stdout=out, check=True)
        os.replace(path + ".part", path)
        return path

    def values(self, database, work, env):
        """The paths and values the job commands name, and the folders behind them."""
        games, eco, player = database_facts(database)
        zst = self.compressed(database, ".zst", "zstd")
        gz = self.compressed(database, ".gz", "gzip")
        for folder in ("plain", "indexed", "fresh"):
            os.makedirs(os.path.join(work, folder))
            os.symlink(database, os.path.join(work, folder, "db.pgn"))
        checked(f"{shlex.quote(self.gambix)} -i indexed/db.pgn", work, env)
        join_dir = os.path.join(work, "parts")
        os.makedirs(join_dir)
        checked(f"{shlex.quote(self.gambix)} -b plain/db.pgn parts {games // 100}", work, env)
        with open(os.path.join(work, "reference.pgn"), "w") as f:
            f.write('[Event "reference"]\n\n' + REFERENCE_MOVES + "\n")
        with open(os.path.join(work, "reference.var"), "w") as f:
            f.write(REFERENCE_MOVES)
        with open(os.path.join(work, "white-eco.tags"), "w") as f:
            f.write(f'White "{player}"\n' + "".join(f'ECO "B{d}"\n' for d in range(2, 10)))
        with open(os.path.join(work, "date-elo.tags"), "w") as f:
            f.write('Date >= "2015.01.01"\nDate <= "2015.12.31"\n'
                    'WhiteElo >= "2600"\nBlackElo >= "2600"\n')
        with open(database, "rb") as f:
            lines = sum(chunk.count(b"\n") for chunk in iter(lambda: f.read(1 << 22), b""))
        values = dict(gambix=self.gambix, pgn_extract=self.pgn_extract,
                      plain=f"{work}/plain/db.pgn", indexed=f"{work}/indexed/db.pgn",
                      fresh=f"{work}/fresh/db.pgn", fresh_index=f"{work}/fresh/db.pgi",
                      join_dir=join_dir, eco_db=f"{self.corpora}/eco/eco.pgn",
                      reference=f"{work}/reference.pgn", reference_moves=f"{work}/reference.var",
                      white_eco_tags=f"{work}/white-eco.tags",
                      date_elo_tags=f"{work}/date-elo.tags",
                      zst=zst, gz=gz, lines_per_1000=(lines * 1000 + games - 1) // games)
        quoted = {k: shlex.quote(str(v)) for k, v in values.items()}
        quoted.update(eco=eco, player=player)
        return games, quoted

    def count(self, spec, folder, output, games):
        kind = spec[0]
        if kind == "games":
            return games_in(sorted(glob.glob(os.path.join(folder, spec[1]))))
        if kind == "stdout":
            found = re.findall(spec[1], output)
            return int(found[-1]) if found else None
        if kind == "file":
            with open(os.path.join(folder, spec[1])) as f:
                return int(f.read().strip())
        return games  # "passed"

    def peak(self, command, folder, env):
        """Runs a gambix command once (a warm-up) and gives its peak memory in MiB,
        or None when the command says it is not available yet. GNU time
        reports the peak of gambix alone, where the rusage of a child of this
        script would start from the script's own size."""
        _, status, output = run(f"/usr/bin/time -f %M -o .peak {command}", folder, env)
        if NOT_AVAILABLE.search(output):
            return None
        if status != 0:
            fail(f"this command failed with status {status}: {command}", output)
        with open(os.path.join(folder, ".peak")) as f:
            return int(f.read().split()[-1]) / 1024

    def peer_stamp(self, job, database):
        stat = os.stat(database)
        version = subprocess.run([self.pgn_extract, "--version"], stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True).stdout.strip()
        # The peer's command, not the job: two jobs with the same peer share its rounds.
        return f"{job['peer']}|{database}|{stat.st_size}|{stat.st_mtime}|{version}|{self.runs}"

    def stored_peers(self):
        if not os.path.exists(self.peer_file):
            return {}
        with open(self.peer_file) as f:
            return json.load(f)

    def measure_peer(self, job, values, folder, env, database, games):
        """pgn-extract's rounds alone, kept in bench-peers.json."""
        before = job.get("before", "true").format(**values)
        peer = job["peer"].format(**values)
        checked(before, folder, env)
        checked(peer, folder, env)  # warm-up
        times = []
        for _ in range(self.runs):
            checked(before, folder, env)
            seconds, output = checked(peer, folder, env)
            times.append(seconds)
        stored = self.stored_peers()
        stored[self.peer_stamp(job, database)] = dict(
            seconds=times, count=self.count(job["peer_count"], folder, output, games),
            load=round(os.getloadavg()[0], 1),
            measured=datetime.datetime.now().strftime("%Y-%m-%d %H:%M"))
        with open(self.peer_file, "w") as f:
            json.dump(stored, f, indent=1)

    def job(self, job, games, values, work, env, database):
        folder = os.path.join(work, job["key"])
        os.makedirs(folder)
        is_slow_peer = "{pgn_extract}" in job["peer"]
        if self.peers_only:
            stamp = self.peer_stamp(job, database)
            if is_slow_peer and stamp not in self.measured:
                self.measure_peer(job, values, folder, env, database, games)
                self.measured.add(stamp)
            shutil.rmtree(folder)
            return None
        kept = None
        if self.reuse_peers and is_slow_peer:
            kept = self.stored_peers().get(self.peer_stamp(job, database))
            if kept:
                self.reused.append((kept["measured"], kept["load"]))
        before = job.get("before", "true").format(**values)
        one = job["gambix"].format(**dict(values, gambix=f"{values['gambix']} --threads 1"))
        every = job["gambix"].format(**dict(values, gambix=f"{values['gambix']} --threads {self.threads}"))
        peer = job["peer"].format(**values)
        row = dict(key=job["key"], job=job["job"], games=games, goal=job["goal"], goal_all=job.get("goal_all"),
                   speedup_goal=job.get("speedup"), growth=job.get("growth"),
                   note=job["note"].format(**values))
        checked(before, folder, env)
        row["peak_mib"] = self.peak(one, folder, env)
        if row["peak_mib"] is None:
            row["missing"] = "not measured: command not available"
            shutil.rmtree(folder)
            return row
        checked(before, folder, env)
        row["peak_all_mib"] = self.peak(every, folder, env)
        if not kept:
            checked(before, folder, env)
            checked(peer, folder, env)
        mine, all_cores, theirs, ratios, ratios_all, speedups = [], [], [], [], [], []
        for i in range(self.runs):
            checked(before, folder, env)
            seconds, output = checked(one, folder, env)
            mine.append(seconds)
            checked(before, folder, env)
            seconds, output = checked(every, folder, env)
            all_cores.append(seconds)
            if i == self.runs - 1:  # what it wrote goes before the peer's run
                row["gambix_count"] = self.count(job["gambix_count"], folder, output, games)
            speedups.append(mine[-1] / all_cores[-1])
            if kept:
                continue
            checked(before, folder, env)
            seconds, peer_output = checked(peer, folder, env)
            theirs.append(seconds)
            ratios.append(mine[-1] / seconds)
            ratios_all.append(all_cores[-1] / seconds)
        if kept:
            theirs = kept["seconds"]
            ratios = [t / statistics.median(theirs) for t in mine]
            ratios_all = [t / statistics.median(theirs) for t in all_cores]
            row["peer_count"] = kept["count"]
        else:
            row["peer_count"] = self.count(job["peer_count"], folder, peer_output, games)
        row.update(gambix=statistics.median(mine), gambix_all=statistics.median(all_cores),
                   peer=statistics.median(theirs), ratio=statistics.median(ratios),
                   ratio_all=statistics.median(ratios_all), speedup=statistics.median(speedups))
        shutil.rmtree(folder)
        return row

    def size(self, games_wanted):
        database = self.database(games_wanted)
        work = os.path.join(self.data, f"work-{games_wanted}")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(os.path.join(work, "tmp"))
        env = dict(os.environ, TMP=os.path.join(work, "tmp"), LC_ALL="C")
        games, values = self.values(database, work, env)
        # Warm cache: the database read once before the first job.
        checked(f"cat {values['plain']} >/dev/null", work, env)
        rows = []
        for job in JOBS:
            print(f"{games} games: {job['job']} ...", flush=True)
            rows.append(self.job(job, games, values, work, env, database))
        shutil.rmtree(work)
        return rows


def met(value, goal):
    return "met" if value <= goal else "NOT met"


def goal_cells(value, goal, at_least=False):
    """The value's goal and whether it is met: two cells, empty without a goal."""
    if goal is None:
        return "| |"
    if at_least:
        return f">= {goal:g}x | {'met' if value >= goal else 'NOT met'}"
    return f"<= {goal:g} | {met(value, goal)}"


def table(rows, threads):
    lines = ["| job | games | gambix s, 1 thread | gambix s, " + str(threads) + " threads | peer s "
             "| ratio, 1 thread | goal | met | ratio, " + str(threads) + " threads | goal | met "
             "| speed-up | goal | met | peak MiB, 1 thread | peak MiB, " + str(threads) + " threads "
             "| games gambix | games peer | note |",
             "|---|---:|---:|---:|---:|---:|---:|---|---:|---:|---|---:|---:|---|---:|---:|---:|---:|---|"]
    for r in rows:
        if "missing" in r:
            lines.append(f"| {r['job']} | {r['games']:,} | | | | | <= {r['goal']:g} "
                         f"| {r['missing']} | | | | | | | | | | | {r['note']} |")
            continue
        lines.append(f"| {r['job']} | {r['games']:,} | {r['gambix']:.3f} | {r['gambix_all']:.3f} "
                     f"| {r['peer']:.3f} | {r['ratio']:.3f} | {goal_cells(r['ratio'], r['goal'])} "
                     f"| {r['ratio_all']:.3f} | {goal_cells(r['ratio_all'], r['goal_all'])} "
                     f"| {r['speedup']:.2f}x | {goal_cells(r['speedup'], r['speedup_goal'], True)} "
                     f"| {r['peak_mib']:.0f} | {r['peak_all_mib']:.0f} "
                     f"| {r['gambix_count']} | {r['peer_count']} | {r['note']} |")
    return lines


def summary(by_size, threads):
    """Growth from the smallest to the largest database and peak memory at the largest."""
    small, large = by_size[SIZES[0]], by_size[SIZES[-1]]
    lines = ["| measure | value | goal | met |", "|---|---:|---:|---|"]
    for a, b in zip(small, large):
        if not a["growth"]:
            continue
        name = f"growth of {a['growth']}, {a['games']:,} to {b['games']:,} games"
        if "missing" in a or "missing" in b:
            lines.append(f"| {name} | | <= {GROWTH_GOAL:g}x | not measured: command not available |")
            continue
        growth = b["gambix"] / a["gambix"]
        lines.append(f"| {name} | {growth:.2f}x | <= {GROWTH_GOAL:g}x | {met(growth, GROWTH_GOAL)} |")
    measured = [r for r in large if "missing" not in r]
    top = max(measured, key=lambda r: r["peak_mib"])
    lines.append(f"| largest gambix peak memory at {top['games']:,} games ({top['job']}) "
                 f"| {top['peak_mib']:.0f} MiB | < {MEMORY_GOAL_MIB} MiB "
                 f"| {'met' if top['peak_mib'] < MEMORY_GOAL_MIB else 'NOT met'} |")
    sequential = [r for r in measured if r["key"] in SEQUENTIAL]
    if sequential:
        top = max(sequential, key=lambda r: r["peak_all_mib"])
        bound = THREAD_MEMORY_BASE_MIB + THREAD_MEMORY_MIB * threads
        lines.append(f"| largest peak memory of a command read in sequence at {threads} threads, "
                     f"{top['games']:,} games ({top['job']}) | {top['peak_all_mib']:.0f} MiB "
                     f"| <= {bound} MiB | {'met' if top['peak_all_mib'] <= bound else 'NOT met'} |")
    missing = [r["job"] for r in large if "missing" in r]
    if missing:
        lines.append(f"| peak memory of {', '.join(missing)} | | < {MEMORY_GOAL_MIB} MiB "
                     "| not measured: command not available |")
    return lines


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            model = next(l.split(":", 1)[1].strip() for l in f if l.startswith("model name"))
    except (OSError, StopIteration):
        pass
    return f"{os.cpu_count()} cores ({model})"


def main():
    args = sys.argv[1:]
    quick = "--quick" in args
    results = os.path.join(HERE, "RESULTS.md")
    if "--results" in args:
        results = args[args.index("--results") + 1]
    build = os.path.abspath(args[0] if args and not args[0].startswith("--") else "build/release")
    corpora = find_corpora()
    bench = Bench(build, corpora, int(os.environ.get("RUNS", "5")),
                  peers_only="--peers-only" in args,
                  reuse_peers=os.environ.get("REUSE_PEERS") == "1")
    sizes = SIZES[:1] if quick else SIZES
    by_size = {n: bench.size(n) for n in sizes}
    if bench.peers_only:
        print(f"pgn-extract's rounds kept in {bench.peer_file}")
        return
    stamp = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    version = subprocess.run([bench.pgn_extract, "--version"], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True).stdout.strip()
    commit = subprocess.run(["git", "-C", HERE, "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip()
    text = ["# Benchmark results", "",
            f"{stamp}, {machine()}, commit {commit or 'unknown'}, {version}; "
            f"median of {bench.runs} rounds of gambix on one thread, gambix on {bench.threads} "
            "threads and the peer, in turn, warm cache. Ratio: the median of the pairwise ratios "
            "gambix / peer, at one thread and at all cores; goals are upper bounds. Speed-up: the "
            "median of the pairwise ratios one thread / all cores; goals are lower bounds.", ""]
    if bench.reused:
        first, last = min(bench.reused), max(bench.reused)
        loads = [load for _, load in bench.reused]
        text[-2] += (f" pgn-extract's rounds were measured apart, {first[0]} to {last[0]} "
                     f"(load average {min(loads):g} to {max(loads):g} after them), and "
                     "reused: where pgn-extract is the peer, the ratios are gambix's times over "
                     "its median.")
    for n in sizes:
        text += table(by_size[n], bench.threads) + [""]
    if not quick:
        text += summary(by_size, bench.threads) + [""]
    print("\n".join(text))
    with open(results, "w") as f:
        f.write("\n".join(text))
    print(f"written to {results}")


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# BREAK and JOIN against the plain tools that do the same byte work, on the
# large corpus file (goal: at most 1.5 times each):
#   BREAK by 1000 games                 vs  split -l with as many lines per part
#   JOIN of a directory of 100 files    vs  cat of the same files
# Usage: break_join_bench.sh BUILD_DIR CORPORA   (run.sh passes both; RUNS
# sets the number of timed runs, default 7). The two sides run in turn, each
# after one warm-up run; the output of the previous run is deleted before
# the clock starts, so deleting hundreds of megabytes is timed on neither
# side. Prints the median wall time of each side and their ratio.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
gambix=$(cd "$1" && pwd)/gambix
database=$2/large/pgnmentor-players.pgn
runs=${RUNS:-7}
[ -f "$database" ] || { echo "bench: $database is missing; nothing to measure"; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/gambix-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir tmp dir

# timed CLEANUP COMMAND: runs CLEANUP untimed, then prints COMMAND's wall time.
timed() {
    bash -c "$1"
    time_checked "$2"
}
# compare LABEL CLEANUP1 COMMAND1 CLEANUP2 COMMAND2
compare() {
    local a=() b=() ma mb
    timed "$2" "$3" >/dev/null
    timed "$4" "$5" >/dev/null
    for _ in $(seq 1 "$runs"); do
        a+=("$(timed "$2" "$3")")
        b+=("$(timed "$4" "$5")")
    done
    ma=$(printf '%s\n' "${a[@]}" | median)
    mb=$(printf '%s\n' "${b[@]}" | median)
    printf '%-40s %8.3f s   reference %8.3f s   ratio %5.2f\n' "$1" "$ma" "$mb" "$(ratio "$ma" "$mb")"
}

lines=$(wc -l <"$database")
games=$(grep -c '^\[Event ' "$database" || true)
[ "$games" -gt 0 ] || games=1
lines_per_part=$(( (lines * 1000 + games - 1) / games ))
echo "database $(basename "$database"): $(wc -c <"$database") bytes, $lines lines, about $games games"

compare "BREAK by 1000 (split -l $lines_per_part)" \
    "rm -rf parts-b && mkdir parts-b" "TMP=tmp '$gambix' -b '$database' parts-b 1000" \
    "rm -rf parts-s && mkdir parts-s" "split -l $lines_per_part -a 4 -d '$database' parts-s/part"

# The same 100 files for both sides, cut at line ends.
split -n l/100 -a 3 -d --additional-suffix=.pgn "$database" dir/part
compare "JOIN of 100 files (cat)" \
    "rm -f joined-j.pgn" "TMP=tmp '$gambix' -j dir joined-j.pgn" \
    "rm -f joined-c.pgn" "cat dir/* >joined-c.pgn"
# For scale: GNU cat copies file to file inside the kernel (copy_file_range);
# through a pipe it has to pass every byte through user space, as JOIN
# must to convert line ends (JOIN then also counts the games it wrote).
compare "JOIN of 100 files (cat | cat)" \
    "rm -f joined-j.pgn" "TMP=tmp '$gambix' -j dir joined-j.pgn" \
    "rm -f joined-c.pgn" "cat dir/* | cat >joined-c.pgn"

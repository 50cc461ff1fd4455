#!/usr/bin/env bash
# BREAK and JOIN against the plain tools that do the same byte work, on the
# large corpus file (goal: at most 1.5 times each):
#   BREAK by 1000 games                 vs  split -l with as many lines per part
#   JOIN of a directory of 100 files    vs  cat of the same files
# Usage: break_join_bench.sh BUILD_DIR CORPORA   (run.sh passes both; RUNS
# sets the number of timed runs, default 7). Both sides of a line do the same
# clean-up of their output folder in each run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
gambix=$(cd "$1" && pwd)/gambix
database=$2/large/pgnmentor-players.pgn
runs=${RUNS:-7}
[ -f "$database" ] || { echo "bench: $database is missing; nothing to measure"; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/gambix-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp" "$work/dir"

lines=$(wc -l <"$database")
games=$(grep -c '^\[Event ' "$database" || true)
[ "$games" -gt 0 ] || games=1
lines_per_part=$(( (lines * 1000 + games - 1) / games ))
echo "database $(basename "$database"): $(wc -c <"$database") bytes, $lines lines, about $games games"

"$here/compare.sh" "BREAK by 1000 (split -l $lines_per_part)" "$runs" \
    "cd '$work' && rm -rf parts-b && mkdir parts-b && TMP=tmp '$gambix' -b '$database' parts-b 1000" \
    "cd '$work' && rm -rf parts-s && mkdir parts-s && split -l $lines_per_part -a 4 -d '$database' parts-s/part"

# The same 100 files for both sides, cut at line ends.
split -n l/100 -a 3 -d --additional-suffix=.pgn "$database" "$work/dir/part"
"$here/compare.sh" "JOIN of 100 files (cat)" "$runs" \
    "cd '$work' && TMP=tmp '$gambix' -j dir joined-j.pgn" \
    "cd '$work' && cat dir/* >joined-c.pgn"

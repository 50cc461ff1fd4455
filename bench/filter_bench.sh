#!/usr/bin/env bash
# FILTER timings on a large database:
#   bench/filter_bench.sh GAMBIX DATABASE [ECO_CODE] [PLAYER]
#
# Builds the database's index in a scratch folder (the database itself is
# linked there, never changed), then times, each as the best of RUNS runs
# (default 3) with a warm cache:
#   - FILTER ECO=<code> with the index and without it; the code defaults to
#     the ECO code whose share of the games is closest to 1%;
#   - STATS, FILTER player=<name> without the index, and pgn-extract -Tp on
#     the same file; the name defaults to the most frequent White surname.
# Prints each time and the ratios the goals are stated in.
set -euo pipefail
gambix=$(realpath "$1")
database=$(realpath "$2")
runs=${RUNS:-3}
pgn_extract=$(command -v pgn-extract || echo /usr/games/pgn-extract)
work=$(mktemp -d "${TMPDIR:-/tmp}/gambix-filter-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
ln -s "$database" db.pgn
mkdir tmp
export TMP=tmp

games=$(grep -c '^\[Event ' db.pgn || true)
eco=${3:-$(grep -a '^\[ECO "' db.pgn | sort | uniq -c |
    awk -v n="$games" 'BEGIN { best = -1 } { d = $1 / n - 0.01; if (d < 0) d = -d;
        if (best < 0 || d < best) { best = d; code = $3 } } END { print code }' | tr -d '"]')}
player=${4:-$(grep -a '^\[White "' db.pgn | sed -e 's/^\[White "//' -e 's/[," ].*//' | sort | uniq -c |
    sort -rn | awk 'length($2) > 3 { print $2; exit }')}

best_of() {  # best_of COMMAND...: the shortest wall time of $runs runs, in seconds
    local best="" t0 t1 t
    for ((i = 0; i < runs; i++)); do
        t0=$(date +%s.%N)
        "$@" >/dev/null 2>&1 || true
        t1=$(date +%s.%N)
        t=$(echo "$t1 - $t0" | bc -l)
        if [ -z "$best" ] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
    done
    printf '%.3f' "$best"
}

cat db.pgn >/dev/null
echo "database: $database ($games games), ECO=$eco, player=$player, best of $runs"
t_index=$(best_of "$gambix" -i db.pgn)
selected=$("$gambix" -f db.pgn out.pgn "ECO=$eco" | grep -a 'Found' | tr -d '\r' | awk '{ print $2 }')
echo "ECO=$eco selects $selected games"

t_eco_indexed=$(best_of "$gambix" -f db.pgn out.pgn "ECO=$eco")
mv db.pgi db.pgi.away
t_eco_sequential=$(best_of "$gambix" -f db.pgn out.pgn "ECO=$eco")
t_stats=$(best_of "$gambix" -s db.pgn)
t_player=$(best_of "$gambix" -f db.pgn out.pgn "player=$player")
t_pgn_extract=$(best_of "$pgn_extract" -s "-Tp$player" -o out-pe.pgn db.pgn)
mv db.pgi.away db.pgi

ratio() { echo "scale=4; $1 / $2" | bc -l; }
echo "INDEX                        $t_index s"
echo "FILTER ECO, with index       $t_eco_indexed s"
echo "FILTER ECO, without index    $t_eco_sequential s"
echo "  indexed / sequential       $(ratio "$t_eco_indexed" "$t_eco_sequential")  (goal <= 0.05)"
echo "STATS                        $t_stats s"
echo "FILTER player, without index $t_player s"
echo "  player / STATS             $(ratio "$t_player" "$t_stats")  (goal <= 1.5)"
echo "pgn-extract -Tp              $t_pgn_extract s"
echo "  player / pgn-extract       $(ratio "$t_player" "$t_pgn_extract")  (goal <= 0.1)"

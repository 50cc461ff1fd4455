#!/usr/bin/env bash
# FILTER on a large database (warm cache, median of RUNS runs, default 7):
#   FILTER ECO=<code> with the index      vs  the same without it (goal <= 0.05)
#   FILTER player=<name> without index    vs  STATS               (goal <= 1.5)
#   FILTER player=<name> without index    vs  pgn-extract -Tp     (goal <= 0.1)
# Usage: filter_bench.sh BUILD_DIR CORPORA   (run.sh passes both).
# The database is $FILTER_BENCH_DATABASE when set (the goals are stated for
# the generated database of 1,000,000 games), else the large corpus file.
# The ECO code is the one whose share of the games is closest to 1%, the
# player the most frequent White surname; FILTER_BENCH_ECO and
# FILTER_BENCH_PLAYER override them. The database is only linked into a
# scratch folder, where its index is built; it is never changed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
gambix=$(cd "$1" && pwd)/gambix
database=${FILTER_BENCH_DATABASE:-$2/large/pgnmentor-players.pgn}
runs=${RUNS:-7}
[ -f "$database" ] || { echo "bench: $database is missing; nothing to measure"; exit 0; }
database=$(realpath "$database")
pgn_extract=$(command -v pgn-extract || command -v /usr/games/pgn-extract || true)

work=$(mktemp -d "${TMPDIR:-/tmp}/gambix-filter-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp" "$work/indexed" "$work/plain"
ln -s "$database" "$work/indexed/db.pgn"
ln -s "$database" "$work/plain/db.pgn"

games=$(grep -a -c '^\[Event ' "$database" || true)
[ "$games" -gt 0 ] || games=1
eco=${FILTER_BENCH_ECO:-$(grep -a '^\[ECO "' "$database" | tr -d '\r' | sort | uniq -c |
    awk -v n="$games" 'BEGIN { best = -1 } { d = $1 / n - 0.01; if (d < 0) d = -d;
        if (best < 0 || d < best) { best = d; code = $3 } } END { print code }' | tr -d '"]')}
player=${FILTER_BENCH_PLAYER:-$(grep -a '^\[White "' "$database" | sed -e 's/^\[White "//' -e 's/[," ].*//' |
    tr -d '\r' | sort | uniq -c | sort -rn | awk 'length($2) > 3 && !done { print $2; done = 1 }')}

(cd "$work/indexed" && TMP=../tmp "$gambix" -i db.pgn >/dev/null)
selected=$(cd "$work/indexed" && TMP=../tmp "$gambix" -f db.pgn out.pgn "ECO=$eco" | tr '\r' '\n' |
    awk '/^Found [0-9]/ { print $2 }')
echo "database $(basename "$database"): $(wc -c <"$database") bytes, about $games games;" \
    "ECO=$eco selects $selected games, player=$player"

"$here/compare.sh" "FILTER ECO=$eco indexed (vs without index)" "$runs" \
    "cd '$work/indexed' && TMP=../tmp '$gambix' -f db.pgn out.pgn 'ECO=$eco'" \
    "cd '$work/plain' && TMP=../tmp '$gambix' -f db.pgn out.pgn 'ECO=$eco'"
"$here/compare.sh" "FILTER player=$player (vs STATS)" "$runs" \
    "cd '$work/plain' && TMP=../tmp '$gambix' -f db.pgn out.pgn 'player=$player'" \
    "cd '$work/plain' && TMP=../tmp '$gambix' -s db.pgn"
if [ -z "$pgn_extract" ]; then
    echo "bench: pgn-extract is not installed; FILTER player= is not compared with it"
    exit 0
fi
"$here/compare.sh" "FILTER player=$player (vs pgn-extract -Tp)" "$runs" \
    "cd '$work/plain' && TMP=../tmp '$gambix' -f db.pgn out.pgn 'player=$player'" \
    "cd '$work/plain' && '$pgn_extract' -s '-Tp$player' -o out-pe.pgn db.pgn"

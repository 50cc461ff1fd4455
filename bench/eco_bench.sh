#!/usr/bin/env bash
# SETECOALL and FILTER position= against pgn-extract on the large corpus
# file, with the real ECO database (goal: at most 0.1 times each):
#   SETECOALL with eco.pgn                    vs  pgn-extract -e<eco.pgn>
#   FILTER position=<20 half-moves>           vs  pgn-extract -x<the same line>
# and the peak memory of each gambix run (goal: under 1 GiB).
# Usage: eco_bench.sh BUILD_DIR CORPORA   (run.sh passes both; ECO_RUNS sets
# the number of timed runs, default 3: pgn-extract -e takes half a minute).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
gambix=$(cd "$1" && pwd)/gambix
database=$2/large/pgnmentor-players.pgn
eco=$2/eco/eco.pgn
runs=${ECO_RUNS:-3}
[ -f "$database" ] || { echo "bench: $database is missing; nothing to measure"; exit 0; }
[ -f "$eco" ] || { echo "bench: $eco is missing; nothing to measure"; exit 0; }
extract=$(command -v pgn-extract || command -v /usr/games/pgn-extract || true)

work=$(mktemp -d "${TMPDIR:-/tmp}/gambix-eco-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
# The Najdorf, English attack, after 10... Nbd7: 20 half-moves. gambix reads
# the first game of a PGN file; pgn-extract reads bare move lines.
line="1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. Be3 e5 7. Nb3 Be6 8. f3 Be7 9. Qd2 O-O 10. O-O-O Nbd7 *"
printf '[Event "Reference"]\n\n%s\n' "$line" >"$work/reference.pgn"
printf '%s\n' "$line" >"$work/reference.txt"

# A failing command fails the bench: each gambix run must end with status 0
# and its closing line.
check() {
    local label=$1 expected=$2
    shift 2
    local log="$work/check.log"
    (cd "$work" && TMP=tmp "$@" >"$log")
    grep -aq "$expected" "$log" || { echo "bench: $label did not finish:"; tail -5 "$log"; exit 1; }
}
check "SETECOALL" "Total # of games:" "$gambix" -ea "$database" out.pgn "$eco"
check "FILTER position=" "Scanned " "$gambix" -f "$database" out.pgn position=reference.pgn

peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
if [ -x /usr/bin/time ]; then
    echo "peak memory: SETECOALL $(cd "$work" && TMP=tmp peak "$gambix" -ea "$database" out.pgn "$eco") KiB," \
        "FILTER position= $(cd "$work" && TMP=tmp peak "$gambix" -f "$database" out.pgn position=reference.pgn) KiB"
fi

if [ -z "$extract" ]; then
    echo "bench: pgn-extract is not installed; nothing to compare with"
    exit 0
fi
"$here/compare.sh" "SETECOALL eco.pgn (vs pgn-extract -e)" "$runs" \
    "cd '$work' && TMP=tmp '$gambix' -ea '$database' out.pgn '$eco'" \
    "cd '$work' && '$extract' -s '-e$eco' -o out-pe.pgn '$database'"
"$here/compare.sh" "FILTER position= 20 plies (vs pgn-extract -x)" "$runs" \
    "cd '$work' && TMP=tmp '$gambix' -f '$database' out.pgn position=reference.pgn" \
    "cd '$work' && '$extract' -s -xreference.txt -o out-pe.pgn '$database'"

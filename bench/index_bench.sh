#!/usr/bin/env bash
# INDEX and REDUCE at scale: index_bench.sh BUILD_DIR CORPORA_DIR
#
# Makes databases of 100,000 and 1,000,000 games from the corpora's real
# games (2% exact and 2% header duplicates, seed 42) in $INDEX_BENCH_DIR
# (default gambix-index-bench in $TMPDIR or /tmp, kept for the next run),
# then for each
# measures, warm cache, median of RUNS (default 3):
#   INDEX against STATS of the same file (goal: at most 3 times),
#   REDUCE with the index ready, and REDUCE building it, against
#   pgn-extract -D (goal: at most a tenth),
# the peak memory of INDEX and REDUCE (goal: under 1 GiB), and how the
# times grow from 100,000 to 1,000,000 games (goal: at most 13 times).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
build=$1
corpora=$2
gambix=$build/gambix
generator=$build/tools/generate_games
runs=${RUNS:-3}
scratch=${TMPDIR:-/tmp}
work=${INDEX_BENCH_DIR:-$scratch/gambix-index-bench}
mkdir -p "$work" "$work/tmp"
sources=("$corpora"/large/pgnmentor-players.pgn "$corpora"/large/gnuchess-book_1.02.pgn "$corpora"/medium/*.pgn)
pgn_extract=$(command -v pgn-extract || command -v /usr/games/pgn-extract || true)
[ -n "$pgn_extract" ] || echo "bench: pgn-extract is not installed; REDUCE is timed without it"

median_time() {  # median wall seconds of a command over $runs runs (after one warm-up)
    local t=()
    time_checked "$1" >/dev/null
    for _ in $(seq 1 "$runs"); do
        t+=("$(time_checked "$1")")
    done
    printf '%s\n' "${t[@]}" | median
}
peak_mib() {  # peak resident memory of one run, in MiB
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f '%M' bash -c "exec $1" 2>&1 >/dev/null | tail -1 | awk '{printf "%.0f", $1 / 1024}'
    else
        echo "n/a"
    fi
}

declare -A index_time reduce_time
for n in 100000 1000000; do
    db=$work/games-$n.pgn
    [ -s "$db" ] || "$generator" "$n" 42 2 2 "$db" "${sources[@]}"
    out=$work/reduced-$n.pgn
    stats=$(median_time "TMP='$work/tmp' '$gambix' -s '$db'")
    index=$(median_time "TMP='$work/tmp' '$gambix' -i '$db'")
    reduce=$(median_time "TMP='$work/tmp' '$gambix' -r '$db' '$out'")
    fresh=$(median_time "rm -f '$work/games-$n.pgi'; TMP='$work/tmp' '$gambix' -r '$db' '$out'")
    extract=0
    [ -z "$pgn_extract" ] || extract=$(median_time "'$pgn_extract' -D -s -o'$work/extract-$n.pgn' '$db'")
    TMP="$work/tmp" "$gambix" -i "$db" >/dev/null
    index_peak=$(peak_mib "env TMP='$work/tmp' '$gambix' -i '$db'")
    reduce_peak=$(peak_mib "env TMP='$work/tmp' '$gambix' -r '$db' '$out'")
    index_time[$n]=$index
    reduce_time[$n]=$reduce
    printf '%8d games  INDEX %7.2f s  STATS %6.2f s  ratio %5.2f (goal <= 3)   peak %s MiB\n' \
        "$n" "$index" "$stats" "$(ratio "$index" "$stats")" "$index_peak"
    if [ -n "$pgn_extract" ]; then
        printf '%8d games  REDUCE %6.2f s  (building the index: %6.2f s)  pgn-extract -D %7.2f s  ratio %5.3f / %5.3f (goal <= 0.1)   peak %s MiB\n' \
            "$n" "$reduce" "$fresh" "$extract" "$(ratio "$reduce" "$extract")" "$(ratio "$fresh" "$extract")" "$reduce_peak"
    else
        printf '%8d games  REDUCE %6.2f s  (building the index: %6.2f s)   peak %s MiB\n' \
            "$n" "$reduce" "$fresh" "$reduce_peak"
    fi
done
printf 'growth 100,000 -> 1,000,000 games: INDEX %.2f times, REDUCE %.2f times (goal <= 13)\n' \
    "$(ratio "${index_time[1000000]}" "${index_time[100000]}")" \
    "$(ratio "${reduce_time[1000000]}" "${reduce_time[100000]}")"

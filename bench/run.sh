#!/usr/bin/env bash
# Runs the command benchmarks on the shared corpora with the release build:
#   bench/run.sh [BUILD_DIR]      (default build/release)
# The corpora are those that ../shared/corpora/unpack unpacks, or the
# folder $GAMBIX_CORPORA.
# Each line shows a gambix command against a reference tool on the same
# file, warm cache, median of several runs, and the ratio of the two.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/release}
build=$(cd "$build" && pwd)
gambix=$build/gambix
corpora=${GAMBIX_CORPORA:-$("$here/../../shared/corpora/unpack" 2>/dev/null || true)}
if [ -z "$corpora" ] || [ ! -d "$corpora" ]; then
    echo "bench: the shared corpora (../shared/corpora) are not available; nothing to measure"
    exit 0
fi
runs=${RUNS:-7}
workspace=$(mktemp -d "${TMPDIR:-/tmp}/gambix-bench-XXXXXX")
trap 'rm -rf "$workspace"' EXIT
players=$corpora/large/pgnmentor-players.pgn

echo "== Scanning: goal at most 2.0 times grep -c of the Result tags"
"$here/compare.sh" "STATS pgnmentor-players.pgn" "$runs" \
    "TMP='$workspace' '$gambix' -s '$players'" "grep -c '^\[Result ' '$players'"
"$here/compare.sh" "countGames pgnmentor-players.pgn" "$runs" \
    "'$build/bench/count_games_bench' '$players'" "grep -c '^\[Result ' '$players'"

for extra in "$here"/*_bench.sh; do
    [ -e "$extra" ] || continue
    echo "== $(basename "$extra" .sh)"
    bash "$extra" "$build" "$corpora"
done

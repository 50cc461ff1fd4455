#!/usr/bin/env bash
# The position engine against pgn-extract -r (which replays every game to
# check its moves) on the large corpus file; goal: at most 0.1 times.
#   replay_bench.sh BUILD_DIR CORPORA   (run.sh passes both; REPLAY_RUNS sets
#   the number of timed runs, default 3: pgn-extract takes half a minute)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
database=$2/large/pgnmentor-players.pgn
[ -f "$database" ] || { echo "bench: $database is missing; nothing to measure"; exit 0; }
extract=$(command -v pgn-extract || command -v /usr/games/pgn-extract || true)
[ -n "$extract" ] || { echo "bench: pgn-extract is not installed; nothing to compare with"; exit 0; }
"$build/bench/replay_bench" "$database"
"$here/compare.sh" "replay pgnmentor-players.pgn" "${REPLAY_RUNS:-3}" \
    "'$build/bench/replay_bench' '$database'" "'$extract' -r '$database'"

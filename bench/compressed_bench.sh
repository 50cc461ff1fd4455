#!/usr/bin/env bash
# STATS of the large corpus file compressed with each tool's default level,
# against the tool's own decompression piped into grep (goal: at most 1.2
# times each), and the peak memory of those runs (goal: under 64 MiB):
#   STATS of FILE.zst   vs  zstd -dc FILE.zst | grep -c '^\[Result '
#   STATS of FILE.gz    vs  gzip -dc FILE.gz | grep -c '^\[Result '
# Usage: compressed_bench.sh BUILD_DIR CORPORA   (run.sh passes both; RUNS
# sets the number of timed runs, default 7). The compressed copies are made
# in a scratch folder (untimed) and must give the plain file's statistics.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
gambix=$(cd "$1" && pwd)/gambix
database=$2/large/pgnmentor-players.pgn
runs=${RUNS:-7}
[ -f "$database" ] || { echo "bench: $database is missing; nothing to measure"; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/gambix-compressed-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"

statistics() { TMP="$work/tmp" "$gambix" -s "$1" | grep -a -v -e '^Time elapsed' -e '^Calculating'; }
expected=$(statistics "$database")

for tool in zstd gzip; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is not installed"; exit 1; }
    suffix=$([ "$tool" = zstd ] && echo zst || echo gz)
    packed=$work/players.pgn.$suffix
    "$tool" -q -c "$database" >"$packed"
    [ "$(statistics "$packed")" = "$expected" ] ||
        { echo "bench: STATS of $(basename "$packed") differs from the plain file's" >&2; exit 1; }
    "$here/compare.sh" "STATS players.pgn.$suffix ($tool -dc | grep)" "$runs" \
        "TMP='$work/tmp' '$gambix' -s '$packed'" "$tool -dc '$packed' | grep -c '^\[Result '"
    if [ -x /usr/bin/time ]; then
        peak=$(/usr/bin/time -f '%M' env TMP="$work/tmp" "$gambix" -s "$packed" 2>&1 >/dev/null | tail -1)
        printf '%-40s %8.1f MiB peak memory (goal < 64)\n' "STATS players.pgn.$suffix" \
            "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
    fi
    rm -f "$packed"
done

#!/usr/bin/env bash
# Runs every fuzz target for a set time: run.sh BUILD_DIR [TARGET...]
#
#   FUZZ_SECONDS   time per target (default 60)
#   FUZZ_PARALLEL  targets run at once (default 1)
#
# Each target keeps its corpus in BUILD_DIR/fuzz/corpus/TARGET, starts from
# the seeds (test fixtures, the shared corpora when they are there, inputs
# made by make_seeds.py) and leaves any crashing input in
# BUILD_DIR/fuzz/artifacts/TARGET. One line a target: executions, coverage
# and the crashes this run found. The status is 1 when any target found one
# or did not run its time out (libFuzzer's own status is not 0).
set -u
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
seconds=${FUZZ_SECONDS:-60}
parallel=${FUZZ_PARALLEL:-1}
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(game_reader move_text replay pgi_reader criteria archive_walk
    compressed_input)

corpora=
if [ -x "$here/../../shared/corpora/unpack" ]; then
    corpora=$(bash "$here/../../shared/corpora/unpack") || exit 1
else
    echo "shared corpora not found beside the project (../shared/corpora): seeds without them"
fi
seeds=$build/fuzz/seeds
rm -rf "$seeds"
python3 "$here/make_seeds.py" "$seeds" "$build/gambix" "$corpora" || exit 1

declare -A maxlen=([criteria]=256 [pgi_reader]=8192 [archive_walk]=65536)

run_target() {
    local t=$1 corpus=$build/fuzz/corpus/$1 artifacts=$build/fuzz/artifacts/$1
    mkdir -p "$corpus" "$artifacts"
    # Crashes of earlier runs stay in the folder; only this run's count.
    local stamp=$build/fuzz/$t.started
    touch "$stamp"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/fuzz/fuzz_$t" "$corpus" "$seeds/$t" -max_total_time="$seconds" \
        -max_len="${maxlen[$t]:-16384}" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" >"$build/fuzz/$t.log" 2>&1
    echo $? >"$build/fuzz/$t.status"
    local execs cov crashes
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz/$t.log" | tail -1)
    cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$build/fuzz/$t.log" | tail -1)
    crashes=$(find "$artifacts" -type f -newer "$stamp" | wc -l)
    local note=
    [ "$crashes" -gt 0 ] && note=" (see $artifacts, $build/fuzz/$t.log)"
    [ "$crashes" -eq 0 ] && [ "$(cat "$build/fuzz/$t.status")" != 0 ] &&
        note=" (stopped with status $(cat "$build/fuzz/$t.status"): see $build/fuzz/$t.log)"
    printf '%-13s executions %-10s %-22s crashes %s%s\n' "$t" "${execs:-?}" "${cov:-cov: ?}" \
        "$crashes" "$note"
}

status=0
running=0
for t in "${targets[@]}"; do
    run_target "$t" &
    running=$((running + 1))
    if [ $running -ge "$parallel" ]; then wait -n; running=$((running - 1)); fi
done
wait
for t in "${targets[@]}"; do
    [ -n "$(find "$build/fuzz/artifacts/$t" -type f -newer "$build/fuzz/$t.started")" ] && status=1
    [ "$(cat "$build/fuzz/$t.status")" != 0 ] && status=1
done
exit $status

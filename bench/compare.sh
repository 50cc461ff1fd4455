#!/usr/bin/env bash
# compare.sh LABEL RUNS 'COMMAND' 'REFERENCE': runs both commands RUNS times
# in turn (after one warm-up run of each, so the page cache is warm), and
# prints the median wall time of each and their ratio.
set -euo pipefail
label=$1 runs=$2 command=$3 reference=$4

now() { date +%s.%N; }
# Output goes to a file: GNU grep stops at the first match when it sees
# its output is /dev/null.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
time_once() { local t0 t1; t0=$(now); bash -c "$1" >"$out" 2>&1 || true; t1=$(now); echo "$t1 - $t0" | bc -l; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

time_once "$command" >/dev/null
time_once "$reference" >/dev/null
a=() b=()
for _ in $(seq 1 "$runs"); do
    a+=("$(time_once "$command")")
    b+=("$(time_once "$reference")")
done
ma=$(printf '%s\n' "${a[@]}" | median)
mb=$(printf '%s\n' "${b[@]}" | median)
printf '%-40s %8.3f s   reference %8.3f s   ratio %5.2f\n' "$label" "$ma" "$mb" "$(echo "$ma / $mb" | bc -l)"

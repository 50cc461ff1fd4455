#!/usr/bin/env bash
# compare.sh LABEL RUNS 'COMMAND' 'REFERENCE': runs both commands RUNS times
# in turn (after one warm-up run of each, so the page cache is warm), and
# prints the median wall time of each and their ratio. A command that fails
# fails the bench.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
label=$1 runs=$2 command=$3 reference=$4

time_checked "$command" >/dev/null
time_checked "$reference" >/dev/null
a=() b=()
for _ in $(seq 1 "$runs"); do
    a+=("$(time_checked "$command")")
    b+=("$(time_checked "$reference")")
done
ma=$(printf '%s\n' "${a[@]}" | median)
mb=$(printf '%s\n' "${b[@]}" | median)
printf '%-40s %8.3f s   reference %8.3f s   ratio %5.2f\n' "$label" "$ma" "$mb" "$(ratio "$ma" "$mb")"

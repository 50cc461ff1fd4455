# Timing helpers shared by the bench scripts (sourced): wall-clock times,
# medians and ratios in plain shell and awk. A command that fails stops the
# bench with its output, so a crash is never timed as a result.

now() { date +%s.%N; }

# seconds_between T0 T1: T1 - T0.
seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f\n", b - a }'; }

# ratio A B: A / B.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f\n", a / b }'; }

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# run_checked COMMAND OUTPUT: runs COMMAND with bash, output to the file
# OUTPUT; when it fails, shows the end of that output and ends the bench.
run_checked() {
    local status=0
    bash -c "$1" >"$2" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
        echo "bench: this command failed with status $status: $1" >&2
        tail -20 "$2" >&2
        exit 1
    fi
}

# time_checked COMMAND: prints the wall time of one checked run of COMMAND
# (its output goes to a scratch file: GNU grep stops at the first match
# when it sees its output is /dev/null).
time_checked() {
    local out t0 t1
    out=$(mktemp)
    t0=$(now)
    run_checked "$1" "$out"
    t1=$(now)
    rm -f "$out"
    seconds_between "$t0" "$t1"
}

#!/usr/bin/env bash
# Stops gambix at random moments and checks that nothing is lost:
#   kill_test.sh GAMBIX DATABASE.pgn [ROUNDS]
#
# INDEX, REDUCE, FILTER and BREAK run on a copy of the database and are
# stopped by SIGKILL, SIGINT and SIGHUP, ROUNDS times each (default 10), at a
# moment drawn between the start and the command's own running time.
# REDUCE and FILTER write over an output that is there before them. After
# every stop: the database is byte for byte the original; the index beside
# it is either the one that was there before or a complete new one (equal
# to the index a run that was not stopped writes); the output of REDUCE or
# FILTER is either the old file or the complete new one (never a mix, never
# empty); a run stopped by SIGINT or SIGHUP ends with status 130 or 129 (or
# 0 when it finished first) and leaves no temporary file; and a LIST afterwards
# succeeds. Prints one line per command and signal and a summary; the
# status is 1 when any check failed.
set -uo pipefail
gambix=$(realpath "$1")
original=$(realpath "$2")
rounds=${3:-10}
work=$(mktemp -d "${TMPDIR:-/tmp}/gambix-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMP=$work/tmp
mkdir -p "$TMP"
cd "$work" || exit 1
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

cp "$original" db.pgn
# The complete index, and an older one made for the first 500 games only.
"$gambix" -i db.pgn >/dev/null || { echo "INDEX of the database failed"; exit 1; }
cp db.pgi complete.pgi
awk '/^\[Event /{n++} n<=500' db.pgn >first.pgn
"$gambix" -i first.pgn >/dev/null
cp first.pgi older.pgi
rm -f db.pgi first.pgn first.pgi

# The output a job writes over, if any.
output_of() {
    case $1 in
        REDUCE) echo reduced.pgn ;;
        FILTER) echo filtered.pgn ;;
    esac
}

# An output of an earlier day, which a stopped run must leave as it is.
head -c 100000 "$original" >old-output.pgn

# run NAME: the command line of a job, in the work folder.
command_of() {
    case $1 in
        INDEX) echo "-i db.pgn" ;;
        REDUCE) echo "-r db.pgn reduced.pgn" ;;
        FILTER) echo "-f db.pgn filtered.pgn player=Kasparov" ;;
        BREAK) echo "-b db.pgn parts 5000" ;;
    esac
}

# The running time of each job, for the moments to stop it at.
declare -A seconds
for job in INDEX REDUCE FILTER BREAK; do
    rm -rf parts reduced.pgn filtered.pgn db.pgi && mkdir parts
    start=$(date +%s%N)
    # shellcheck disable=SC2046
    "$gambix" $(command_of $job) >/dev/null
    seconds[$job]=$(( ($(date +%s%N) - start) / 1000000 ))
    out=$(output_of $job)
    [ -n "$out" ] && cp "$out" "complete-$out"
done

for job in INDEX REDUCE FILTER BREAK; do
    for signal in KILL INT HUP; do
        stopped=0
        leftovers=0
        kept=0
        for ((round = 0; round < rounds; round++)); do
            rm -rf parts reduced.pgn filtered.pgn tmp/* && mkdir -p parts
            rm -f db.pgi ./*.tmp
            # INDEX replaces an older index; REDUCE builds one where none is.
            before=none
            if [ $job = INDEX ]; then cp older.pgi db.pgi; before=older; fi
            out=$(output_of $job)
            [ -n "$out" ] && cp old-output.pgn "$out"
            delay_ms=$(( RANDOM % (seconds[$job] + 1) ))
            # shellcheck disable=SC2046
            "$gambix" $(command_of $job) >/dev/null 2>&1 &
            pid=$!
            sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
            kill -s $signal $pid 2>/dev/null && stopped=$((stopped + 1))
            wait $pid 2>/dev/null
            status=$?
            cmp -s db.pgn "$original" || fail "$job $signal round $round: the database changed"
            if [ -e db.pgi ]; then
                if cmp -s db.pgi complete.pgi; then :
                elif [ $before = older ] && cmp -s db.pgi older.pgi; then :
                else fail "$job $signal round $round: the index is neither the old one nor a complete one"; fi
            fi
            if [ -n "$out" ]; then
                if cmp -s "$out" "complete-$out"; then :
                elif cmp -s "$out" old-output.pgn; then kept=$((kept + 1))
                else fail "$job $signal round $round: $out is neither the old file nor the complete new one"; fi
            fi
            temporaries=$(find . -maxdepth 1 -name '*.tmp' | wc -l)
            if [ $signal != KILL ]; then
                expected=$((128 + $(kill -l $signal)))
                [ "$status" = $expected ] || [ "$status" = 0 ] || fail "$job $signal round $round: exit status $status"
                [ "$temporaries" = 0 ] || fail "$job $signal round $round: a temporary file was left"
                [ -z "$(ls tmp)" ] || fail "$job $signal round $round: the workspace holds $(ls tmp)"
            else
                leftovers=$((leftovers + temporaries))
            fi
            "$gambix" -l db.pgn >list.txt 2>&1 || fail "$job $signal round $round: LIST afterwards failed"
        done
        echo "$job $signal: $rounds runs, $stopped stopped before they ended (run takes ${seconds[$job]} ms); temporary files left by SIGKILL: $leftovers${out:+; old $out kept $kept times}"
    done
done
echo "kill test: $failures failed checks"
[ $failures -eq 0 ]

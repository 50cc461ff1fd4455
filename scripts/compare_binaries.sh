#!/usr/bin/env bash
# Whether two gambix binaries behave the same on the corpora:
#   compare_binaries.sh [--threads "N..."] BEFORE AFTER [COMMAND...]
#
# Every command (all of those below when none is named) runs with each
# binary on a fresh copy of each corpus file (CORPORA, by default the
# folder that ../shared/corpora/unpack beside the project prints: medium/,
# tricky/ recursively, large/), in a folder of its own with TMP=tmp.
# Standard output, standard error, the exit status and every file left in
# the folder must be the same; the elapsed time and the seconds the sort
# took are masked. Prints one line per difference and a summary; the exit
# status is 1 when anything differs, 2 when nothing could be compared (no
# corpora).
#
# With --threads, AFTER runs once for each count of the list, given as
# --threads N before its arguments, and each run is compared with the one
# run of BEFORE, the reference: an old binary run as it is, or AFTER itself
# (the same path), which then runs with --threads 1. For instance
#   compare_binaries.sh --threads "1 2 3 7 16" build/release/gambix build/release/gambix
# checks that every thread count gives the bytes of one thread.
#
# A command is a function cmd_NAME that runs the binary through `run`
# (recorded) or `prepare` (not recorded) with the copy's name in $db; add
# one and its name to all_commands to extend the list.
set -uo pipefail

usage() {
    echo "usage: $0 [--threads \"N...\"] BEFORE AFTER [COMMAND...]" >&2
    exit 2
}
thread_counts=()
if [ "${1:-}" = --threads ]; then
    [ $# -ge 2 ] || usage
    read -r -a thread_counts <<<"$2"
    [ ${#thread_counts[@]} -gt 0 ] || usage
    shift 2
fi
[ $# -ge 2 ] || usage
before=$(realpath "$1")
after=$(realpath "$2")
shift 2
# The options each binary runs with: none without --threads; the reference
# at one thread when it is the binary under test itself.
before_options=()
after_runs=("")
if [ ${#thread_counts[@]} -gt 0 ]; then
    [ "$before" = "$after" ] && before_options=(--threads 1)
    after_runs=("${thread_counts[@]}")
fi
if [ -n "${CORPORA:-}" ]; then
    corpora=$CORPORA
else
    unpack=$(dirname "$0")/../../shared/corpora/unpack
    if [ ! -x "$unpack" ]; then
        echo "shared corpora not found beside the project (../shared/corpora): nothing compared" >&2
        exit 2
    fi
    corpora=$(bash "$unpack") || exit 2
fi

cmd_INDEX() { run -i "$db"; }
cmd_INDEXSORTED() { run -i "$db" sorted.pgn; }
cmd_LIST() { run -l "$db"; }
cmd_LISTINDEXED() { prepare -i "$db"; run -l "$db"; }
cmd_REDUCE() { run -r "$db" out.pgn; }
cmd_REDUCEINDEXED() { prepare -i "$db"; run -r "$db" out.pgn; }
cmd_REDUCEQUICK() { run -rq "$db" out.pgn; }
cmd_STATS() { run -s "$db"; }
cmd_FILTERECO() { run -f "$db" out.pgn ECO=B20-B99; }
cmd_FILTERECOINDEXED() { prepare -i "$db"; run -f "$db" out.pgn ECO=C4+E6; }
cmd_FILTERPLAYER() { run -f "$db" out.pgn player=Kasparov+Carlsen; }
cmd_FILTERPLAYERINDEXED() { prepare -i "$db"; run -f "$db" out.pgn player=Kasparov+Carlsen; }
cmd_FILTERMOVES() {
    printf '[Event "?"]\n\n1. e4 c5 2. Nf3 *\n' >moves.pgn
    run -f "$db" out.pgn moves=moves.pgn
}
cmd_FILTERPLAYERAND() { run -f "$db" out.pgn 'player=Kasparov*Karpov'; }
cmd_FILTERPOSITION() {
    printf '[Event "?"]\n\n1. e4 c5 2. Nf3 d6 *\n' >position.pgn
    run -f "$db" out.pgn position=position.pgn
}
cmd_TEST() { run -t "$db" out.txt; }
# Not in all_commands, as binaries before VALIDATE lack it: named, they
# check that every thread count gives the same report.
cmd_VALIDATE() { run -v "$db"; }
cmd_VALIDATEREPORT() { run -v "$db" report.txt; }
cmd_SETECO() { cp "$corpora/eco/eco.pgn" eco.pgn && run -e "$db" out.pgn eco.pgn; }
cmd_SETECOALL() { cp "$corpora/eco/eco.pgn" eco.pgn && run -ea "$db" out.pgn eco.pgn; }
cmd_BREAK() { mkdir parts && run -b "$db" parts 500; }
cmd_JOIN() { mkdir -p in/sub && cp "$db" in/ && cp "$db" in/sub/again.pgn && run -j in out.pgn; }
cmd_JOINRECURSE() { mkdir -p in/sub && cp "$db" in/ && cp "$db" in/sub/again.pgn && run -jr in out.pgn; }
cmd_JOINFILTER() { mkdir -p in/sub && cp "$db" in/ && cp "$db" in/sub/again.pgn && run -jr in out.pgn ECO=B20-B99; }
all_commands=(STATS INDEX INDEXSORTED LIST LISTINDEXED FILTERECO FILTERECOINDEXED FILTERPLAYER
    FILTERPLAYERINDEXED FILTERPLAYERAND FILTERMOVES FILTERPOSITION REDUCE REDUCEINDEXED REDUCEQUICK TEST SETECO
    SETECOALL BREAK JOIN JOINRECURSE JOINFILTER)

commands=("$@")
[ ${#commands[@]} -gt 0 ] || commands=("${all_commands[@]}")
for c in "${commands[@]}"; do
    declare -F "cmd_$c" >/dev/null || { echo "unknown command $c" >&2; exit 2; }
done

# run ARGS...: runs $binary (with $options) in the current folder,
# recording its masked standard output and exit status in $record, its
# standard error in $record-stderr.
run() {
    TMP=tmp "$binary" "${options[@]}" "$@" </dev/null 2>>"$record-stderr" |
        sed -E -e 's/Time elapsed: [0-9]+:[0-9]{2}:[0-9]{2}/Time elapsed: MASKED/g' \
            -e 's/Sorting took [0-9]+ seconds/Sorting took MASKED seconds/g' >>"$record"
    echo "exit status ${PIPESTATUS[0]}" >>"$record"
}
prepare() { TMP=tmp "$binary" "${options[@]}" "$@" </dev/null >/dev/null 2>&1; }

# play COMMAND FILE BINARY FOLDER [OPTION...]: the command on a copy of
# FILE in FOLDER, the binary given the options before its arguments.
play() {
    local command=$1 file=$2
    binary=$3
    local folder=$4
    shift 4
    options=("$@")
    mkdir -p "$folder/work/tmp"
    cp "$file" "$folder/work/"
    record=$folder/record
    : >"$record"
    : >"$record-stderr"
    db=$(basename "$file")
    (cd "$folder/work" && "cmd_$command")
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/gambix-compare-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mapfile -t files < <(find "$corpora/medium" "$corpora/tricky" "$corpora/large" -type f | sort)
compared=0
differing=0
for command in "${commands[@]}"; do
    for file in "${files[@]}"; do
        rm -rf "$scratch/before"
        play "$command" "$file" "$before" "$scratch/before" "${before_options[@]}"
        for threads in "${after_runs[@]}"; do
            rm -rf "$scratch/after"
            if [ -n "$threads" ]; then
                play "$command" "$file" "$after" "$scratch/after" --threads "$threads"
            else
                play "$command" "$file" "$after" "$scratch/after"
            fi
            compared=$((compared + 1))
            if ! cmp -s "$scratch/before/record" "$scratch/after/record" ||
                ! cmp -s "$scratch/before/record-stderr" "$scratch/after/record-stderr" ||
                ! diff -r -q "$scratch/before/work" "$scratch/after/work" >/dev/null; then
                differing=$((differing + 1))
                echo "DIFFERS: $command ${file#"$corpora"/}${threads:+ at --threads $threads}"
                diff "$scratch/before/record" "$scratch/after/record" | head -10
                diff "$scratch/before/record-stderr" "$scratch/after/record-stderr" | head -10
                diff -r -q "$scratch/before/work" "$scratch/after/work" | head -10
            fi
        done
    done
    echo "$command: done"
done
rm -rf "$scratch/before" "$scratch/after"
runs="${#commands[@]} commands x ${#files[@]} files"
[ ${#thread_counts[@]} -gt 0 ] && runs="$runs x ${#thread_counts[@]} thread counts"
echo "compared $compared runs ($runs): $differing differ"
[ "$differing" -eq 0 ]

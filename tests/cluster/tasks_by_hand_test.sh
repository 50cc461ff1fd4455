#!/usr/bin/env bash
# A run cut into tasks, by hand: --plan, every --task, then --merge, for
# each command that can run on a cluster, on the shared corpora cut into
# many small ranges (and on the forms run as one task: a compressed file,
# FILTER through an index), against the same command line run plainly:
# the same standard output (the elapsed time aside), standard error, exit
# status and output file. Then a database changed between the tasks and
# the merge fails the run with nothing put in place.
#   tasks_by_hand_test.sh GAMBIX
# Skips (77) where the corpora are absent.
set -u
gambix=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
unpack=$here/../../../shared/corpora/unpack
if [ -n "${CORPORA:-}" ]; then
    corpora=$CORPORA
elif [ -x "$unpack" ]; then
    corpora=$(bash "$unpack") || exit 77
else
    echo "shared corpora not found beside the project (../shared/corpora): skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir tmp
export TMP=$work/tmp
fail=0
runs=0

# split BYTES OUT ARGS...: the command line as tasks of about BYTES bytes,
# then plainly; OUT is its output file ("" for none). Prints the task count.
split() {
    local bytes=$1 out=$2 n=0 task
    shift 2
    rm -rf parts && mkdir parts && : > list
    "$gambix" --plan "$bytes" "$@" > tasks 2> plan.err || { echo "plan failed: $*"; return 1; }
    while IFS= read -r task; do
        n=$((n + 1))
        if ! "$gambix" --task "$task" --part "parts/$n" "$@" > task.out 2>&1 || [ -s task.out ]; then
            echo "task $n of $* failed:"; cat task.out; return 1
        fi
        echo "parts/$n" >> list
    done < tasks
    [ -n "$out" ] && rm -f "$out"
    "$gambix" --merge list "$@" > merged.out 2> merged.err
    echo $? > merged.status
    [ -n "$out" ] && { if [ -e "$out" ]; then mv "$out" merged.file; else rm -f merged.file; fi; }
    "$gambix" "$@" > plain.out 2> plain.err
    echo $? > plain.status
    [ -n "$out" ] && { if [ -e "$out" ]; then mv "$out" plain.file; else rm -f plain.file; fi; }
    tasks=$n
}

same() {
    # With --json or "-" as output the elapsed time is on standard error.
    diff <(sed 's/^Time elapsed: .*//' merged.out) <(sed 's/^Time elapsed: .*//' plain.out) &&
        diff -q <(sed 's/^Time elapsed: .*//' merged.err) <(sed 's/^Time elapsed: .*//' plain.err) \
            >/dev/null && cmp -s merged.status plain.status &&
        { [ ! -e plain.file ] && [ ! -e merged.file ] || cmp -s merged.file plain.file; }
}

check() {
    local bytes=$1
    shift
    runs=$((runs + 1))
    rm -f merged.file plain.file
    if ! split "$bytes" "$@"; then
        fail=1
    elif ! same; then
        echo "differs in $tasks tasks of $bytes bytes: ${*:2}"
        fail=1
    fi
}

cp "$corpora/eco/eco.pgn" eco.pgn
files=("$corpora"/medium/*.pgn "$corpora"/tricky/kokopu/*.pgn "$corpora"/tricky/python-chess/*.pgn)
for file in "${files[@]}"; do
    size=$(stat -c %s "$file")
    # The files of a few MB at most: the larger ones are cut the same way
    # and would only make the sanitizer build's run long.
    [ "$size" -le 3000000 ] || continue
    cp "$file" db.pgn
    # About eight ranges a file, none under 512 bytes.
    bytes=$((size / 8 > 512 ? size / 8 : 512))
    check "$bytes" "" -s db.pgn
    check "$bytes" out.pgn -f db.pgn out.pgn player=Carlsen+Kasparov+Miles
    check "$bytes" out.pgn -f db.pgn out.pgn ECO=B20-B99 result=1-0
    check "$bytes" out.pgn -e db.pgn out.pgn eco.pgn
    check "$bytes" out.pgn -ea db.pgn out.pgn eco.pgn
    check "$bytes" report.txt -t db.pgn report.txt
    check "$bytes" "" -v db.pgn
    check "$bytes" report.txt -v db.pgn report.txt
    check "$bytes" "" --json -v db.pgn
done

# One task for the whole command: a compressed database, FILTER through an
# index, a database that is not there.
cp "$corpora/medium/pgnmentor-Kasparov.pgn" db.pgn
gzip -c db.pgn > db.pgn.gz
check 4096 "" -s db.pgn.gz
check 4096 out.pgn.gz -f db.pgn.gz out.pgn.gz player=Kasparov
[ "$(wc -l < tasks)" = 1 ] || { echo "a compressed database planned in $(wc -l < tasks) tasks"; fail=1; }
"$gambix" -i db.pgn > /dev/null
check 4096 out.pgn -f db.pgn out.pgn player=Kasparov
grep -q '^whole ' tasks || { echo "FILTER through an index planned in ranges"; fail=1; }
rm -f db.pgi DB.PGI
check 4096 "" -s missing.pgn
check 4096 out.pgn -f missing.pgn out.pgn player=Kasparov
# A command line that fails before it reads the database, in ranges.
check 4096 out.pgn -f db.pgn out.pgn Result=1-0
[ "$(wc -l < tasks)" -gt 2 ] || { echo "a plain file planned in $(wc -l < tasks) tasks"; fail=1; }

# The database changed between the tasks and the merge.
for form in ranges whole; do
    [ $form = whole ] && cp db.pgn.gz db.pgn
    split 65536 out.pgn -f db.pgn out.pgn player=Kasparov
    touch -d '2001-01-01' db.pgn
    rm -f out.pgn
    "$gambix" --merge list -f db.pgn out.pgn player=Kasparov > merged.out 2> merged.err
    status=$?
    if [ $status != 1 ] || ! grep -q '^Error reading db.pgn$' merged.out ||
        ! grep -q 'changed while it was read' merged.err || [ -e out.pgn ]; then
        echo "a database changed before the merge ($form): status $status"
        cat merged.out merged.err
        fail=1
    fi
    cp "$corpora/medium/pgnmentor-Kasparov.pgn" db.pgn
done

# Not carried: a usage error, and no task.
"$gambix" --plan 1M -i db.pgn > tasks
[ $? = 2 ] && ! grep -q '^range\|^whole' tasks || { echo "INDEX was planned"; fail=1; }

[ $fail = 0 ] && echo "tasks by hand: $runs command lines merged as run plainly"
exit $fail

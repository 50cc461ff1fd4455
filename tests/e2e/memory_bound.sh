#!/usr/bin/env bash
# Memory stays bounded on endless lines: memory_bound.sh GAMBIX SANITIZED
#
# Every command that reads a database, an ECO database or a reference is
# run on one endless line (/dev/zero, a sparse file of 1 GiB) under a
# memory bound, and must stop with status 1 and the one reason line on
# standard error. The bound is 512 MiB of address space (ulimit -v); a
# sanitizer build reserves terabytes of shadow address space, so there
# (SANITIZED=1) the sanitizer's own watch of resident memory stands in
# for it (hard_rss_limit_mb), which ends the run with a report of its own.
# JOIN is also checked at the limit itself. Then, without sanitizers only (their allocator never returns to the
# program when memory runs out): a run whose memory runs out ends with
# status 1 and "gambix: out of memory", and leaves no temporary index.
set -u
gambix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
sanitized=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/gambix-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir tmp parts folder
export TMP=tmp
failed=0

# Runs gambix with the arguments under the bound; the status in $status,
# standard error in err.
bounded() {
    if [ "$sanitized" = 1 ]; then
        ASAN_OPTIONS="${ASAN_OPTIONS:-}:hard_rss_limit_mb=400" "$gambix" "$@" >out 2>err
    else
        (ulimit -v 524288 && exec "$gambix" "$@") >out 2>err
    fi
    status=$?
}

# expect NAME STATUS STDERR-LINE: checks the last run.
expect() {
    if [ "$status" != "$2" ] || [ "$(cat err)" != "$3" ]; then
        echo "--- $1: status $status (expected $2), standard error:"
        head -c 600 err
        echo
        failed=1
    else
        echo "ok: $1"
    fi
}

truncate -s 1G sparse.pgn folder/sparse.pgn
# REDUCE sets aside room for the bare moves of the whole file before it
# reads (address space only, never touched): a smaller file keeps that
# within the bound.
truncate -s 200M small.pgn
printf '[Event "a"]\n\n1. e4 *\n' > game.pgn
printf '[ECO "C20"]\n\n1. e4 e5 *\n' > eco.pgn
long='gambix: sparse.pgn: line longer than 64 MiB'

bounded -s /dev/zero; expect "STATS of /dev/zero" 1 'gambix: /dev/zero: line longer than 64 MiB'
bounded -s - </dev/zero; expect "STATS of endless standard input" 1 'gambix: -: line longer than 64 MiB'
bounded -l sparse.pgn; expect "LIST without index" 1 "$long"
bounded -b sparse.pgn parts 10; expect "BREAK" 1 "$long"
bounded -f sparse.pgn f1.pgn player=x; expect "FILTER" 1 "$long"
bounded -f game.pgn f2.pgn moves=sparse.pgn; expect "FILTER moves=" 1 "$long"
bounded -f game.pgn f3.pgn position=sparse.pgn; expect "FILTER position=" 1 "$long"
bounded -e sparse.pgn e1.pgn eco.pgn; expect "SETECO" 1 "$long"
bounded -ea game.pgn e2.pgn sparse.pgn; expect "SETECOALL, ECO database" 1 "$long"
bounded -t sparse.pgn report.txt; expect "replay test" 1 "$long"
bounded -j folder j.pgn; expect "JOIN" 1 'gambix: folder/sparse.pgn: line longer than 64 MiB'
bounded -i sparse.pgn; expect "INDEX" 1 "$long"
bounded -r small.pgn r.pgn; expect "REDUCE" 1 'gambix: small.pgn: line longer than 64 MiB'
if ls sparse.pgi* small.pgi* >/dev/null 2>&1; then
    echo "--- INDEX or REDUCE left an index: $(ls sparse.pgi* small.pgi* 2>/dev/null)"
    failed=1
fi

# JOIN at the limit: a line of exactly 64 MiB with its LF is copied whole
# (written with CR LF), one byte more ends the file before that line.
mkdir exact over
{ printf '[Event "a"]\n\n'; head -c $((64 * 1024 * 1024 - 1)) /dev/zero | tr '\0' x; echo; } > exact/a.pgn
{ printf '[Event "a"]\n\n'; head -c $((64 * 1024 * 1024)) /dev/zero | tr '\0' x; echo; } > over/a.pgn
bounded -j exact je.pgn; expect "JOIN of a line of 64 MiB" 0 ''
if [ "$(stat -c %s je.pgn)" != $(($(stat -c %s exact/a.pgn) + 3)) ]; then
    echo "--- JOIN of a line of 64 MiB: the output holds $(stat -c %s je.pgn) bytes"
    failed=1
fi
bounded -j over jo.pgn; expect "JOIN of a line of 64 MiB and one byte" 1 'gambix: over/a.pgn: line longer than 64 MiB'
if [ "$(cat jo.pgn)" != "$(printf '[Event "a"]\r\n\r')" ]; then
    echo "--- JOIN of a line of 64 MiB and one byte: the output is not the lines before it"
    failed=1
fi

if [ "$sanitized" = 1 ]; then
    echo "skipped: running out of memory (the sanitizer's allocator ends the run itself)"
else
    # One game whose move text outgrows 128 MiB of address space.
    { printf '[Event "a"]\n\n'; yes '1. e4 e5' | head -c 160M; } > huge.pgn
    (ulimit -v 131072 && exec "$gambix" -s - <huge.pgn) >out 2>err
    status=$?
    expect "STATS out of memory" 1 'gambix: out of memory'
    (ulimit -v 131072 && exec "$gambix" -i huge.pgn) >out 2>err
    status=$?
    expect "INDEX out of memory" 1 'gambix: out of memory'
    if ls huge.pgi* >/dev/null 2>&1; then
        echo "--- INDEX out of memory left $(ls huge.pgi*)"
        failed=1
    fi
fi
exit $failed

#!/usr/bin/env bash
# A database past 4 GiB through its index: past_4gib.sh GAMBIX
#
# Makes a database of some 4.1 GiB in the workspace (TMPDIR, or /tmp) and
# removes it after: a small first game, a few thousand copies of one game
# of about 1 MiB (its comment is long runs of spaces, in lines of 64 KiB),
# and a small last game that starts past 4 GiB. INDEX must write a version
# 2 index whose offsets reach past 4 GiB; LIST shows the first and the last
# game through it; FILTER by ECO copies the first and the last game through
# it; REDUCE keeps the first, one copy and the last. What FILTER and REDUCE
# write is compared with what they write for a small database of those
# three games alone. Skipped (status 77) when the workspace has less than
# 10 GiB free.
set -u
gambix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/gambix-4gib-XXXXXX")
trap 'rm -rf "$work"' EXIT
free_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if [ "${free_kib:-0}" -lt $((10 * 1024 * 1024)) ]; then
    echo "skipped: the workspace $work has less than 10 GiB free"
    exit 77
fi
cd "$work" || exit 1
mkdir tmp
export TMP=tmp
failed=0

first=$'[Event "Ends"]\n[White "First"]\n[Black "One"]\n[ECO "A00"]\n[Result "1-0"]\n\n1. e4 e5 1-0\n\n'
last=$'[Event "Ends"]\n[White "Last"]\n[Black "Two"]\n[ECO "E99"]\n[Result "0-1"]\n\n1. d4 Nf6 0-1\n\n'
printf '%s' "$first" > first.pgn
printf '%s' "$last" > last.pgn
python3 - <<'EOF' || exit 1
spaces = b" " * 65535 + b"\n"
game = (b'[Event "Middle"]\n[White "Copy"]\n[Black "Copy"]\n[ECO "C50"]\n[Result "*"]\n\n'
        b"1. c4 {" + spaces * 16 + b"} c5 *\n\n")
copies = (4 * 2**30 + 64 * 2**20) // len(game) + 1
with open("copy.pgn", "wb") as out:
    out.write(game)
with open("big.pgn", "wb") as out:
    out.write(open("first.pgn", "rb").read())
    for _ in range(copies):
        out.write(game)
    out.write(open("last.pgn", "rb").read())
with open("copies", "w") as out:
    out.write(str(copies))
EOF
copies=$(cat copies)
games=$((copies + 2))
size=$(stat -c %s big.pgn)
last_start=$((size - $(stat -c %s last.pgn)))

# check NAME CONDITION...: runs the condition, reports it.
check() {
    local name=$1
    shift
    if "$@"; then
        echo "ok: $name"
    else
        echo "--- $name failed"
        failed=1
    fi
}
has_line() { grep -qxF -- "$2" "$1"; }

"$gambix" -i big.pgn > index.out 2>index.err
check "INDEX ends well" has_line index.out "Index has been successfully completed."
check "INDEX writes nothing to standard error" test ! -s index.err
check "the index holds version 2 records" \
    test "$(stat -c %s big.pgi)" = $((76 + 150 * games))
# The header's version and record size, and the last record's gameStart
# (the last game sorts last: its ECO is the largest).
read -r version record_size < <(od -An -tu2 -N4 big.pgi)
check "the header says version 2 and 150-byte records" \
    test "$version $record_size" = "2 150"
read -r start_low start_high < <(od -An -tu4 -j $((76 + 150 * (games - 1))) -N8 big.pgi)
check "the last record starts past 4 GiB, where the last game starts" \
    test $((start_high * 4294967296 + start_low)) = "$last_start"

"$gambix" -l big.pgn > list.out 2>list.err
check "LIST reads the index" has_line list.out "BIG.PGI has $games entries."
check "LIST shows the first game first" \
    test "$(sed -n 3p list.out)" = "0000001> First vs. One, Ends  [ECO=A00]"
check "LIST shows the last game last" \
    test "$(sed -n "$((games + 2))p" list.out)" = "$(printf '%07d' "$games")> Last vs. Two, Ends  [ECO=E99]"

"$gambix" -f big.pgn filtered.pgn ECO=A00+E99 > filter.out 2>filter.err
check "FILTER reads the index" has_line filter.out "BIG.PGI has $games entries."
check "FILTER finds the two" has_line filter.out $'\rFound 2 games in BIG.PGN'
cat first.pgn copy.pgn last.pgn > small.pgn
"$gambix" -f small.pgn small-filtered.pgn ECO=A00+E99 > /dev/null 2>&1
check "FILTER copies the first and the last game" cmp -s filtered.pgn small-filtered.pgn

"$gambix" -r big.pgn reduced.pgn > reduce.out 2>reduce.err
check "REDUCE uses the index" has_line reduce.out "Using existing Index (PGI) file BIG.PGI"
check "REDUCE leaves out every copy but one" \
    has_line reduce.out "Found $((copies - 1)) duplicates in big.pgn."
"$gambix" -r small.pgn small-reduced.pgn > /dev/null 2>&1
check "REDUCE keeps the first, one copy and the last" cmp -s reduced.pgn small-reduced.pgn
check "nothing on standard error" test ! -s list.err -a ! -s filter.err -a ! -s reduce.err
check "the workspace is left empty" test -z "$(ls -A tmp)"

if [ "$failed" != 0 ]; then
    for f in index list filter reduce; do
        echo "=== $f (head and tail)"
        head -c 800 $f.out
        tail -c 800 $f.out
        cat $f.err
    done
fi
exit $failed

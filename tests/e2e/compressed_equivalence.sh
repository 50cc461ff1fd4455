#!/usr/bin/env bash
# Compressed and piped databases read as their plain text:
#   compressed_equivalence.sh GAMBIX PLAIN.pgn
# Every command that reads a database's games in sequence is run on the
# plain file and on the same file compressed with gzip, bzip2, xz and zstd
# (made here from the plain one); the two runs must print the same (the
# path and the size on disk aside, which must be the compressed file's),
# end with the same status and write the same files. The piped forms
# ("-" as the database) are compared the same way, and INDEX, REDUCE and
# REDUCEQUICK must refuse a compressed file before creating anything.
set -u
gambix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
plain=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/gambix-compressed-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

fail() { echo "--- $*"; failures=$((failures + 1)); }

declare -A tool=([gz]="gzip -n -c" [bz2]="bzip2 -c" [xz]="xz -c" [zst]="zstd -q -c")
for suffix in gz bz2 xz zst; do
    command -v "${tool[$suffix]%% *}" >/dev/null || { echo "${tool[$suffix]%% *} is missing"; exit 1; }
done

# The fixtures: the database, a move block and an end position (its first
# game), and an ECO database (the database itself: its games carry codes).
mkdir -p "$work/src"
cp "$plain" "$work/src/games.pgn"
awk '/^\[Event /{n++} n<=1' "$plain" > "$work/src/ref.pgn"

# run DIR STDIN ARGS...: runs gambix in DIR, leaves DIR/.stdout, DIR/.status.
run() {
    local dir=$1 input=$2
    shift 2
    mkdir -p "$dir/tmp"
    (cd "$dir" && TMP=tmp "$gambix" "$@" <"$input" >.stdout 2>.stderr)
    echo $? >"$dir/.status"
    sed -E -i 's/Time elapsed: [0-9]+:[0-9]{2}:[0-9]{2}/Time elapsed: 00:00:00/' "$dir/.stdout"
}

# The files a run left (its own bookkeeping aside), with their bytes.
files_of() { (cd "$1" && find . -type f ! -name '.std*' ! -name '.status' | sort | xargs -r md5sum); }

# same NAME PLAINDIR OTHERDIR [SED...]: the two runs agree once the other
# run's stdout is passed through the sed expressions.
same() {
    local name=$1 a=$2 b=$3
    shift 3
    checks=$((checks + 1))
    local -a exprs=()
    for e in "$@"; do exprs+=(-e "$e"); done
    if [ ${#exprs[@]} -gt 0 ]; then sed "${exprs[@]}" "$b/.stdout" >"$b/.stdshown"; else cp "$b/.stdout" "$b/.stdshown"; fi
    if ! cmp -s "$a/.stdout" "$b/.stdshown"; then
        fail "$name: standard output differs (plain, other):"
        diff "$a/.stdout" "$b/.stdshown" | head -10
    fi
    [ "$(cat "$a/.status")" = "$(cat "$b/.status")" ] ||
        fail "$name: exit status $(cat "$b/.status"), plain $(cat "$a/.status")"
    [ -s "$b/.stderr" ] && { fail "$name: standard error:"; head -5 "$b/.stderr"; }
    [ "$(files_of "$a")" = "$(files_of "$b")" ] || fail "$name: the files written differ"
}

upper() { printf '%s' "$1" | tr '[:lower:]' '[:upper:]'; }
size() { stat -c %s "$1"; }

# The command lines; DB, REF and ECODB stand for the files of the run.
commands=(
    "stats|-s DB"
    "break|-b DB parts 7"
    "list|-l DB"
    "filter-eco|-f DB out.pgn ECO=B00-B99"
    "filter-player|-f DB out.pgn player=chavez7777+Labski"
    "filter-moves|-f DB out.pgn moves=REF"
    "filter-position|-f DB out.pgn position=REF"
    "seteco|-e DB out.pgn ECODB"
    "setecoall|-ea DB out.pgn ECODB"
    "test|-t DB replay.txt"
)

for suffix in gz bz2 xz zst; do
    ${tool[$suffix]} "$work/src/games.pgn" >"$work/src/games.pgn.$suffix"
    ${tool[$suffix]} "$work/src/ref.pgn" >"$work/src/ref.pgn.$suffix"
done

for entry in "${commands[@]}"; do
    name=${entry%%|*}
    line=${entry#*|}
    base=$work/$name
    mkdir -p "$base/plain/parts"
    cp "$work/src/games.pgn" "$work/src/ref.pgn" "$base/plain/"
    # shellcheck disable=SC2086
    run "$base/plain" /dev/null $(echo "$line" | sed 's/\bDB\b/games.pgn/; s/\bREF\b/ref.pgn/; s/\bECODB\b/games.pgn/')
    for suffix in gz bz2 xz zst; do
        # Each compressed file in turn: the database, the reference file
        # (moves= and position=), the ECO database (SETECO).
        for role in database reference eco; do
            case $role in
                reference) [[ $line == *REF* ]] || continue ;;
                eco) [[ $line == *ECODB* ]] || continue ;;
            esac
            dir=$base/$suffix-$role
            mkdir -p "$dir/parts"
            cp "$work/src/games.pgn" "$work/src/ref.pgn" "$dir/"
            db=games.pgn ref=ref.pgn eco=games.pgn
            case $role in
                database) db=games.pgn.$suffix; cp "$work/src/$db" "$dir/" ;;
                reference) ref=ref.pgn.$suffix; cp "$work/src/$ref" "$dir/" ;;
                eco) eco=eco.pgn.$suffix; cp "$work/src/games.pgn.$suffix" "$dir/$eco" ;;
            esac
            # shellcheck disable=SC2086
            run "$dir" /dev/null $(echo "$line" | sed "s/\bDB\b/$db/; s/\bREF\b/$ref/; s/\bECODB\b/$eco/")
            rm -f "$dir/$db" "$dir/$ref" "$dir/$eco"
            cp "$work/src/games.pgn" "$work/src/ref.pgn" "$dir/"
            same "$name $suffix $role" "$base/plain" "$dir" \
                "s/$(upper "$db")/GAMES.PGN/g" "s/$(upper "$ref")/REF.PGN/g" "s/$(upper "$eco")/GAMES.PGN/g" \
                "s/$db/games.pgn/g" "s/$ref/ref.pgn/g" "s/$eco/games.pgn/g" \
                "s/($(size "$work/src/games.pgn.$suffix") bytes)/($(size "$work/src/games.pgn") bytes)/g"
        done
        # Piped: "-" as the database, plain and compressed through the pipe.
        [[ $line == *DB* ]] || continue
        for form in plain $suffix; do
            dir=$base/pipe-$suffix-$form
            mkdir -p "$dir/parts"
            cp "$work/src/ref.pgn" "$dir/"
            [ "$form" = plain ] && input=$work/src/games.pgn || input=$work/src/games.pgn.$suffix
            # shellcheck disable=SC2086
            run "$dir" "$input" $(echo "$line" | sed 's/\bDB\b/-/; s/\bREF\b/ref.pgn/; s/\bECODB\b/ref.pgn/')
        done
        same "$name piped $suffix" "$base/pipe-$suffix-plain" "$base/pipe-$suffix-$suffix"
    done
done

# The piped form gives what the file gives, "-" for its name and 0 bytes.
dir=$work/pipe-vs-file
mkdir -p "$dir/file" "$dir/pipe"
cp "$work/src/games.pgn" "$dir/file/"
run "$dir/file" /dev/null -f games.pgn out.pgn ECO=B00-B99
rm "$dir/file/games.pgn"
run "$dir/pipe" "$work/src/games.pgn.zst" -f - out.pgn ECO=B00-B99
same "filter piped zst against the file" "$dir/file" "$dir/pipe" "s/ - / GAMES.PGN /; s/ -\$/ GAMES.PGN/" \
    "s/(0 bytes)/($(size "$work/src/games.pgn") bytes)/"

# SETECOALL reads "-" too; its messages show paths as typed.
dir=$work/seteco-pipe-vs-file
mkdir -p "$dir/file" "$dir/pipe"
cp "$work/src/games.pgn" "$work/src/ref.pgn" "$dir/file/"
cp "$work/src/ref.pgn" "$dir/pipe/"
run "$dir/file" /dev/null -ea games.pgn out.pgn games.pgn
rm "$dir/file/games.pgn"
cp "$work/src/games.pgn" "$dir/pipe/games.pgn"
run "$dir/pipe" "$work/src/games.pgn.zst" -ea - out.pgn games.pgn
rm "$dir/pipe/games.pgn"
same "setecoall piped zst against the file" "$dir/file" "$dir/pipe" \
    "s/in file - (0 bytes)/in file games.pgn ($(size "$work/src/games.pgn") bytes)/"

# JOIN and JOINRECURSE: a folder of plain files against the same folder
# with each file compressed (games.pgn.gz and so on count as PGN files).
for suffix in gz bz2 xz zst; do
    for join in "-j" "-jr" "-j criteria" "-jr criteria"; do
        sw=${join%% *}
        criteria=()
        [[ $join == *criteria ]] && criteria=(ECO=B00-B99)
        base=$work/join$sw-${#criteria[@]}-$suffix
        for form in plain packed; do
            mkdir -p "$base/$form/tree/sub"
            if [ $form = plain ]; then
                cp "$work/src/games.pgn" "$base/$form/tree/a.pgn"
                cp "$work/src/ref.pgn" "$base/$form/tree/sub/b.pgn"
            else
                cp "$work/src/games.pgn.$suffix" "$base/$form/tree/a.pgn.$suffix"
                cp "$work/src/ref.pgn.$suffix" "$base/$form/tree/sub/b.pgn.$suffix"
            fi
            run "$base/$form" /dev/null "$sw" tree joined.pgn "${criteria[@]}"
            rm -rf "$base/$form/tree"
        done
        su=$(upper ".$suffix")
        same "join $join $suffix" "$base/plain" "$base/packed" "s/\\(A\\|B\\)\\.PGN$su/\\1.PGN/g" \
            "s/($(size "$work/src/games.pgn.$suffix") bytes)/($(size "$work/src/games.pgn") bytes)/g" \
            "s/($(size "$work/src/ref.pgn.$suffix") bytes)/($(size "$work/src/ref.pgn") bytes)/g"
    done
done

# The commands that need byte offsets refuse a compressed database and
# create nothing.
refused() {
    local name=$1 dir=$2 shown=$3
    checks=$((checks + 1))
    grep -qx "$shown is compressed; decompress it to index it." "$dir/.stdout" ||
        { fail "$name: no refusal:"; cat "$dir/.stdout"; }
    [ "$(cat "$dir/.status")" = 1 ] || fail "$name: exit status $(cat "$dir/.status")"
}
for suffix in gz bz2 xz zst; do
    for sw in -i -r -rq; do
        dir=$work/refuse$sw-$suffix
        mkdir -p "$dir"
        cp "$work/src/games.pgn.$suffix" "$dir/games.pgn"
        args=("$sw" games.pgn)
        [ "$sw" != -i ] && args+=(out.pgn)
        run "$dir" /dev/null "${args[@]}"
        refused "$sw $suffix" "$dir" GAMES.PGN
        [ "$(cd "$dir" && find . -type f ! -name '.std*' ! -name '.status' | sort)" = ./games.pgn ] ||
            fail "$sw $suffix: created files: $(cd "$dir" && ls)"
    done
done

echo "compressed: $checks checks, $failures failed"
[ $failures -eq 0 ]

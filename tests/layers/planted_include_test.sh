#!/usr/bin/env bash
# The layer check must fail, naming the file, on an include that points
# upward, and on one into another folder's inner header.
set -euo pipefail
check="$1"
src="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

plant() {  # plant FILE LINE: a copy of src with LINE added to FILE; the check must fail on it
    rm -rf "$work/src"
    cp -r "$src" "$work/src"
    printf '%s\n' "$2" >>"$work/src/$1"
    if out=$(python3 "$check" "$work/src"); then
        echo "the check passed with $2 planted in $1"
        exit 1
    fi
    if ! grep -q "^$1:" <<<"$out"; then
        echo "the check failed without naming $1:"
        echo "$out"
        exit 1
    fi
}

plant pgn/game_reader.h '#include "commands/files/files.h"'
plant chess/board.cpp '#include "index/index.h"'
plant commands/filter/eco_filter.cpp '#include "pgn/header_text.h"'
plant support/console.cpp '#include <unistd.h>'
python3 "$check" "$src" >/dev/null
echo "planted includes were caught"

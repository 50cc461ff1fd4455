#!/usr/bin/env bash
# The layer check must fail, naming the file, on an include that points
# upward or sideways, on one into another folder's inner header (in quotes,
# in angle brackets or through a macro), on a macro include it cannot
# resolve and on a header outside the standard library outside platform;
# and it must pass the includes that are allowed, whatever their spelling.
set -euo pipefail
check="$1"
src="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# planted FILE TEXT: a copy of src with TEXT (lines) added to FILE, checked.
planted() {
    rm -rf "$work/src"
    cp -r "$src" "$work/src"
    printf '%b\n' "$2" >>"$work/src/$1"
    python3 "$check" "$work/src"
}

caught() {  # caught FILE TEXT: the check must fail on TEXT, naming FILE
    local out
    if out=$(planted "$1" "$2"); then
        echo "the check passed with $2 planted in $1"
        exit 1
    fi
    if ! grep -q "^$1:" <<<"$out"; then
        echo "the check failed without naming $1:"
        echo "$out"
        exit 1
    fi
}

passed() {  # passed FILE TEXT: the check must pass with TEXT
    local out
    if ! out=$(planted "$1" "$2"); then
        echo "the check failed on $2 planted in $1:"
        echo "$out"
        exit 1
    fi
}

caught pgn/game_reader.h '#include "commands/files/files.h"'
caught chess/board.cpp '#include "index/index.h"'
caught commands/filter/eco_filter.cpp '#include "pgn/header_text.h"'
caught commands/files/join_command.cpp '#include "commands/filter/filter.h"'
caught pgn/game_reader.h '#include <commands/filter/filter.h>'
caught commands/filter/eco_filter.cpp '#include <pgn/header_text.h>'
caught pgn/game_reader.h '#define UPWARD "commands/files/files.h"\n#include UPWARD'
caught chess/board.cpp '#define SIDEWAYS <index/index.h>\n#include SIDEWAYS'
caught support/console.cpp '#include GAMBIX_SOME_HEADER'
caught support/console.cpp '#include <unistd.h>'
caught base/text.cpp '#include <zlib.h>'
caught commands/eco/eco.h '#include <csignal>'

passed chess/board.cpp '#include <pgn/pgn.h>'
passed chess/board.cpp '#define DOWNWARD "pgn/pgn.h"\n#include DOWNWARD'
passed commands/filter/eco_filter.cpp '#include <filesystem>\n#include <cinttypes>'
passed platform/file_system.cpp '#include <sys/mman.h>'
python3 "$check" "$src" >/dev/null
echo "planted includes were caught"

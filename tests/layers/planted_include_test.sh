#!/usr/bin/env bash
# The layer check must fail, naming the file, on an include that points
# upward or sideways, on one into another folder's inner header (in quotes,
# in angle brackets or through a macro), on a macro include it cannot
# resolve and on a header outside the standard library outside platform;
# and it must pass the includes that are allowed, whatever their spelling.
# It must also fail where the layer libraries of CMakeLists.txt disagree
# with the layers and what their files include.
set -euo pipefail
check="$1"
src="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# planted FILE TEXT: a copy of src and of the CMakeLists.txt beside it, with
# TEXT (lines) added to FILE of src, or with TEXT a sed command run on
# CMakeLists.txt; then checked.
planted() {
    rm -rf "$work/src"
    cp -r "$src" "$work/src"
    cp "$src/../CMakeLists.txt" "$work/CMakeLists.txt"
    if [ "$1" = CMakeLists.txt ]; then
        sed -i "$2" "$work/CMakeLists.txt"
        cmp -s "$src/../CMakeLists.txt" "$work/CMakeLists.txt" && { echo "no change: $2"; exit 1; }
    else
        printf '%b\n' "$2" >>"$work/src/$1"
    fi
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
caught chess/game_parser.h '#include "base/base.h"'
caught commands/help/help_pages.cpp '#include "pgn/pgn.h"'
caught CMakeLists.txt 's|^gambix_layer(commands/files 6|gambix_layer(commands/files 5|'
caught CMakeLists.txt 's|^gambix_layer(commands/replay 6|gambix_layer(commands/filter 6)\n&|'
caught CMakeLists.txt 's|^gambix_layer(base 1)|gambix_layer(base 1 PRIVATE gambix_platform)|'
caught CMakeLists.txt 's|^gambix_layer(commands/help 5 PRIVATE|gambix_layer(commands/help 5 PUBLIC|'
caught CMakeLists.txt 's|^gambix_layer(commands/help .*||'

passed chess/board.cpp '#include <pgn/pgn.h>'
passed chess/board.cpp '#define DOWNWARD "pgn/pgn.h"\n#include DOWNWARD'
passed commands/filter/eco_filter.cpp '#include <filesystem>\n#include <cinttypes>'
passed platform/file_system.cpp '#include <sys/mman.h>'
python3 "$check" "$src" >/dev/null
echo "planted includes were caught"

#!/usr/bin/env bash
# A call into a higher layer, or into one of the same rank, must fail to
# link. A copy of the tree is built with one such call planted at a time;
# the planted layer's whole-library link must fail naming the function,
# which the higher layer's library does define. Without plants the same
# links pass.
#   planted_call_test.sh SOURCE_DIR CXX_COMPILER
set -euo pipefail
source_dir="$1"
compiler="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree/tests"
cp -r "$source_dir/CMakeLists.txt" "$source_dir/src" "$source_dir/cluster" "$work/tree/"
cp -r "$source_dir/tests/layers" "$work/tree/tests/"
build="$work/build"
cmake -S "$work/tree" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O0 -g0" \
    -DGAMBIX_TESTS=OFF -DGAMBIX_LAYER_LINKS=ON >/dev/null

# plant LAYER HEADER CALL SYMBOL HIGHER: LAYER calls CALL (declared in
# HEADER); the link of LAYER must fail on SYMBOL, which HIGHER defines.
probes=()
plant() {
    local layer="$1" header="$2" call="$3" symbol="$4" higher="$5"
    local target="layer_link_gambix_${layer//\//_}"
    probes+=("$target")
    printf '#include "%s"\nnamespace gambix {\nvoid plantedCall() { %s; }\n}\n' "$header" "$call" \
        >"$work/tree/src/$layer/planted_call.cpp"
    if out=$(cmake --build "$build" -j 2 --target "$target" 2>&1); then
        echo "$target linked with a call from $layer to $symbol planted"
        exit 1
    fi
    # GNU ld and lld word it differently.
    if ! grep -Eq "(undefined reference to \`|undefined symbol: )gambix::$symbol" <<<"$out"; then
        echo "$target failed, but not on $symbol:"
        echo "$out" | tail -20
        exit 1
    fi
    local library="$build/libgambix_${higher//\//_}.a"
    cmake --build "$build" -j 2 --target "gambix_${higher//\//_}" >/dev/null
    local defined
    defined=$(nm -C --defined-only "$library")
    if ! grep -q " T gambix::$symbol" <<<"$defined"; then
        echo "$higher does not define $symbol: the plant proves nothing"
        exit 1
    fi
    rm "$work/tree/src/$layer/planted_call.cpp"
}

plant support commands/files/files.h \
    'statsCommand(CommandContext{".", Console::instance()}, DatabasePath("x.pgn"))' statsCommand \
    commands/files
plant chess index/index.h 'indexPathToOpen("x.pgn")' indexPathToOpen index
plant commands/files commands/filter/filter.h 'parseCriteria("moves=x")' parseCriteria \
    commands/filter

if ! out=$(cmake --build "$build" -j 2 --target "${probes[@]}" 2>&1); then
    echo "without plants the layers do not link:"
    echo "$out" | tail -20
    exit 1
fi
echo "planted calls failed to link: ${probes[*]}"

#!/usr/bin/env bash
# Runs the end-to-end cases: run.sh GAMBIX CASES_DIR [CASE...]
# (every case of CASES_DIR, or the cases named; ctest runs each case as a
# test of its own, e2e.<case> with GAMBIX_THREADS=1 and e2e16.<case> with
# GAMBIX_THREADS=16: a case's env or --threads argument wins over it).
#
# Each case is a folder:
#   description  one line: what the case shows (printed before it runs)
#   args      the command line after the program name, one argument a line
#   env       optional: lines NAME=VALUE to set, or "unset NAME"; TMP is
#             "tmp" (a folder of the work directory) unless set here
#   in/       optional: files copied into the work directory first
#   setup     optional: bash script run in the work directory first
#   stdin     optional: one line, a file of the work directory (after setup)
#             given as standard input; /dev/null otherwise
#   stdout    the expected standard output; the elapsed time is shown as
#             00:00:00 and the sort's time as "Sorting took 0 seconds", the
#             work directory's path as @WORK@ (@WORKUP@ in upper case)
#   stderr    optional: the expected standard error (masked as stdout);
#             without it, standard error must stay empty
#   status    optional: the expected exit status (0 when absent)
#   out/      optional: files that must exist afterwards with these bytes
#   absent    optional: paths that must not exist afterwards
# Every case also checks that the workspace folder holds what it held
# before the run.
set -u
gambix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cases=$(cd "$2" && pwd)
shift 2
passed=0
failed=0
failures=()

run_case() {
    local case name work status expected_status
    case=$(cd "$1" && pwd)
    name=$(basename "$case")
    if [ ! -s "$case/description" ]; then
        echo "--- $name: the case has no description file"
        return 1
    fi
    echo "case $name: $(head -1 "$case/description")"
    work=$(mktemp -d "${TMPDIR:-/tmp}/gambix-e2e-XXXXXX")
    mkdir -p "$work/tmp"
    [ -d "$case/in" ] && cp -a "$case/in/." "$work/"
    local -a unsets=() sets=()
    local tmpset=0
    if [ -f "$case/env" ]; then
        while IFS= read -r line || [ -n "$line" ]; do
            [ -z "$line" ] && continue
            if [[ $line == unset\ * ]]; then unsets+=("-u" "${line#unset }")
            else sets+=("$line"); fi
            [[ $line == "unset TMP" || $line == TMP=* ]] && tmpset=1
        done < "$case/env"
    fi
    [ $tmpset = 0 ] && sets=("TMP=tmp" "${sets[@]}")
    local -a args=()
    if [ -f "$case/args" ]; then
        while IFS= read -r line || [ -n "$line" ]; do args+=("$line"); done < "$case/args"
    fi
    if [ -f "$case/setup" ]; then (cd "$work" && bash "$case/setup") || { echo "setup failed"; return 1; }; fi
    local before after
    before=$(cd "$work" && ls -laR tmp 2>/dev/null | grep -v ' \.\.\?$')
    local input=/dev/null
    [ -f "$case/stdin" ] && input=$work/$(head -1 "$case/stdin")
    (cd "$work" && env "${unsets[@]}" "${sets[@]}" "$gambix" "${args[@]}" >"$work/.stdout" 2>"$work/.stderr" <"$input")
    status=$?
    local ok=1 upper
    upper=$(printf '%s' "$work" | tr '[:lower:]' '[:upper:]')
    # Durations are masked wherever the messages go (standard error when
    # the output is standard output).
    local durations=(-e 's/Time elapsed: [0-9]+:[0-9]{2}:[0-9]{2}/Time elapsed: 00:00:00/g'
        -e 's/^Sorting took [0-9]+ seconds$/Sorting took 0 seconds/')
    sed -E "${durations[@]}" \
        -e "s|$work|@WORK@|g" -e "s|$upper|@WORKUP@|g" "$work/.stdout" > "$work/.actual"
    if ! cmp -s "$work/.actual" "$case/stdout"; then
        echo "--- $name: standard output differs (expected, actual):"
        diff <(cat -A "$case/stdout") <(cat -A "$work/.actual") | head -40
        ok=0
    fi
    expected_status=0
    [ -f "$case/status" ] && expected_status=$(tr -d '[:space:]' < "$case/status")
    if [ "$status" != "$expected_status" ]; then
        echo "--- $name: exit status $status, expected $expected_status"; ok=0
    fi
    if [ -f "$case/stderr" ]; then
        sed -E "${durations[@]}" -e "s|$work|@WORK@|g" "$work/.stderr" > "$work/.actual-stderr"
        if ! cmp -s "$work/.actual-stderr" "$case/stderr"; then
            echo "--- $name: standard error differs (expected, actual):"
            diff "$case/stderr" "$work/.actual-stderr" | head -20
            ok=0
        fi
    elif [ -s "$work/.stderr" ]; then
        echo "--- $name: standard error is not empty:"; head -20 "$work/.stderr"; ok=0
    fi
    if [ -d "$case/out" ]; then
        while IFS= read -r -d '' f; do
            local rel=${f#"$case/out/"}
            if ! cmp -s "$f" "$work/$rel"; then echo "--- $name: file $rel differs or is missing"; ok=0; fi
        done < <(find "$case/out" -type f -print0)
    fi
    if [ -f "$case/absent" ]; then
        while IFS= read -r rel || [ -n "$rel" ]; do
            [ -z "$rel" ] && continue
            if [ -e "$work/$rel" ] || [ -L "$work/$rel" ]; then echo "--- $name: $rel should not exist"; ok=0; fi
        done < "$case/absent"
    fi
    after=$(cd "$work" && ls -laR tmp 2>/dev/null | grep -v ' \.\.\?$')
    if [ "$before" != "$after" ]; then
        echo "--- $name: the workspace changed:"; diff <(echo "$before") <(echo "$after") | head -20; ok=0
    fi
    chmod -R u+rwX "$work" 2>/dev/null
    rm -rf "$work"
    [ $ok = 1 ]
}

if [ $# -gt 0 ]; then list=("$@"); else list=("$cases"/*/); fi
for case in "${list[@]}"; do
    case=${case%/}
    [ -d "$case" ] || case=$cases/$case
    [ -d "$case" ] && case=$(cd "$case" && pwd)
    if run_case "$case"; then passed=$((passed + 1)); else failed=$((failed + 1)); failures+=("$(basename "$case")"); fi
done
[ $failed -gt 0 ] && printf 'failed case: %s\n' "${failures[@]}"
echo "e2e: $passed passed, $failed failed"
[ $failed -eq 0 ]

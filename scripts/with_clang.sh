#!/usr/bin/env bash
# Runs a step that needs the pinned clang, or says why it is skipped:
#   with_clang.sh [--fuzzer] STEP COMMAND...
# COMMAND runs when clang++-14 compiles and links a program (with --fuzzer,
# a libFuzzer target: that needs libclang-rt-14-dev) and its status is the
# status. Otherwise a notice names STEP and what is missing, and the status
# is 0; in CI (CI=true) it is 1, so that a green CI has run every step.
set -uo pipefail
fuzzer=0
if [ "${1:-}" = --fuzzer ]; then fuzzer=1; shift; fi
step=$1
shift

skip() {
  if [ "${CI:-}" = true ]; then
    echo "$step cannot run: $1 (CI runs every step)"
    exit 1
  fi
  echo "$step skipped: $1 (scripts/setup-deps.sh installs it)"
  exit 0
}

command -v clang++-14 >/dev/null 2>&1 || skip "clang++-14 not found"
probe=$(mktemp -d "${TMPDIR:-/tmp}/gambix-clang-XXXXXX")
trap 'rm -rf "$probe"' EXIT
if [ $fuzzer = 1 ]; then
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' \
    >"$probe/probe.cpp"
  clang++-14 -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
    >/dev/null 2>&1 || skip "clang++-14 links no libFuzzer target, libclang-rt-14-dev missing"
else
  echo 'int main() { return 0; }' >"$probe/probe.cpp"
  clang++-14 "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 ||
    skip "clang++-14 builds no program"
fi
rm -rf "$probe"
trap - EXIT
"$@"

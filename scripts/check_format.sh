#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the tree differs from what
# clang-format makes of it with the project's .clang-format. `make format`
# applies the same formatting. The clang-format is pinned by name, as each
# version formats a little differently; where it is missing the check is
# skipped with a notice (status 77, which ctest shows as skipped), except in
# CI (CI=true), where it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
if ! command -v "$format" >/dev/null 2>&1; then
  if [ "${CI:-}" = true ]; then
    echo "format check cannot run: $format not found (CI runs every step)"
    exit 1
  fi
  echo "format check skipped: $format not found (scripts/setup-deps.sh installs it)"
  exit 77
fi
mapfile -t files < <(find src tests bench tools fuzz -name '*.cpp' -o -name '*.h' | sort)
bad=()
for f in "${files[@]}"; do
  if ! "$format" --dry-run --Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted: %s\n' "${bad[@]}"
  echo "run: make format"
  exit 1
fi
echo "format check ($format): ${#files[@]} files formatted"

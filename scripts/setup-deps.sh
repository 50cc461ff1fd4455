#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that gambix needs to build and test,
# when any of them is missing: with apt-get as root, with sudo otherwise, and
# when neither is possible it prints the exact install line and fails.
# Further packages named as arguments are installed the same way (the
# benchmarks name the tools they compare with). Silent when nothing is
# missing. Without dpkg (not Debian or Ubuntu) it does nothing: CMake then
# finds the libraries or says which one is missing.
set -euo pipefail

command -v dpkg-query >/dev/null 2>&1 || exit 0

packages=(cmake ninja-build g++ python3 clang-format libgtest-dev libarchive-dev
  zlib1g-dev libbz2-dev liblzma-dev libzstd-dev gzip bzip2 xz-utils zstd "$@")
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive $line
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  echo "Installing with sudo: ${missing[*]}"
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive $line
else
  echo "gambix needs these packages. Install them with:"
  echo "  sudo apt-get update && sudo $line"
  exit 1
fi

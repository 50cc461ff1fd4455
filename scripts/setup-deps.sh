#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that gambix needs to build and test,
# when any of them is missing: with apt-get as root, with sudo otherwise, and
# when neither is possible it prints the exact install line and fails.
# Further packages named as arguments are installed the same way (the
# benchmarks name the tools they compare with). Packages named after
# --optional are wanted but not needed (the pinned clang and clang-format of
# the warning build, the fuzz smoke and the format check): where one cannot
# be installed a notice names it and the steps that need it skip with a
# notice of their own. Silent when nothing is missing. Without dpkg (not
# Debian or Ubuntu) it does nothing: CMake then finds the libraries or says
# which one is missing, and the optional steps look for their tools.
set -euo pipefail

command -v dpkg-query >/dev/null 2>&1 || exit 0

packages=(cmake ninja-build g++ python3 libgtest-dev libarchive-dev libtbb-dev
  zlib1g-dev libbz2-dev liblzma-dev libzstd-dev gzip bzip2 xz-utils zstd)
optional=(python3-distributed)
after_optional=0
for a in "$@"; do
  if [ "$a" = --optional ]; then after_optional=1
  elif [ $after_optional = 1 ]; then optional+=("$a")
  else packages+=("$a"); fi
done

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
missing_optional=()
for p in "${optional[@]}"; do installed "$p" || missing_optional+=("$p"); done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -eq 0 ]; then
  as_root=(env)
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo)
fi
all=("${missing[@]}" "${missing_optional[@]}")
if [ ${#as_root[@]} -eq 0 ]; then
  if [ ${#missing[@]} -gt 0 ]; then
    echo "gambix needs these packages. Install them with:"
    echo "  sudo apt-get update && sudo apt-get install -y ${all[*]}"
    exit 1
  fi
  echo "Not installed (the steps that need them are skipped): ${missing_optional[*]}"
  echo "  install them with: sudo apt-get update && sudo apt-get install -y ${missing_optional[*]}"
  exit 0
fi

if [ "${as_root[0]}" = sudo ]; then echo "Installing with sudo: ${all[*]}"; else echo "Installing: ${all[*]}"; fi
"${as_root[@]}" apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  "${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
# One at a time: a package this system does not offer leaves the others.
for p in "${missing_optional[@]}"; do
  if ! "${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y "$p"; then
    echo "Could not install $p: the steps that need it are skipped"
  fi
done

#!/usr/bin/env bash
# The manual names every command and option of the usage screen, and an
# install into a staging folder puts the program, the manual and the bash
# completion where they belong: docs_check.sh GAMBIX MAN_PAGE BUILD_DIR
set -u
gambix=$1 man=$2 build=$3
fail=0
usage=$("$gambix" 2>/dev/null)
# The switches and words of the usage screen's table, and its options.
mapfile -t names < <(printf '%s\n' "$usage" | awk '$1 ~ /^-[a-z]+$/ { print $1; print $2 }')
mapfile -t options < <(printf '%s\n' "$usage" | grep -o -- '--[a-z]\+' | sort -u)
[ ${#names[@]} -ge 16 ] || { echo "docs: the usage screen lists ${#names[@]} names"; exit 1; }
[ ${#options[@]} -ge 2 ] || { echo "docs: the usage screen names ${#options[@]} options"; exit 1; }
# In the manual a dash is written \- and the words in lower case.
text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$man")
for name in "${names[@]}" "${options[@]}"; do
    lower=$(printf '%s' "$name" | tr '[:upper:]' '[:lower:]')
    # Whole: "-s" in "-s, stats", not in "sub-folders".
    if ! grep -q -i -P -e "(?<![\\w-])\Q$lower\E(?![\\w-])" <<<"$text"; then
        echo "docs: the manual does not name $name"; fail=1
    fi
done
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
if ! DESTDIR="$stage" cmake --install "$build" --prefix /usr/local >/dev/null; then
    echo "docs: cmake --install failed"; exit 1
fi
for file in bin/gambix share/man/man1/gambix.1 share/bash-completion/completions/gambix \
    bin/gambix-cluster lib/gambix/gambix_cluster/cli.py; do
    [ -s "$stage/usr/local/$file" ] || { echo "docs: install left no $file"; fail=1; }
done
[ -x "$stage/usr/local/bin/gambix" ] && "$stage/usr/local/bin/gambix" --version | grep -q '^gambix ' ||
    { echo "docs: the installed program does not run"; fail=1; }
# The launcher finds its package (a command it does not carry is told
# before Dask is needed).
[ "$("$stage/usr/local/bin/gambix-cluster" --local 1 -- -l x.pgn 2>&1)" = \
    "gambix-cluster: -l is not carried on a cluster; run it with gambix." ] ||
    { echo "docs: the installed gambix-cluster does not run"; fail=1; }
bash -n "$stage/usr/local/share/bash-completion/completions/gambix" || fail=1
# The completion offers every option of the usage screen a user types
# (the cluster's task options are given by gambix-cluster, not by hand).
completion="$stage/usr/local/share/bash-completion/completions/gambix"
for option in "${options[@]}"; do
    case "$option" in --plan | --task | --part | --merge) continue ;; esac
    grep -q -e "compgen -W \"[^\"]*$option[ \"]" "$completion" ||
        { echo "docs: the bash completion does not offer $option"; fail=1; }
done
[ $fail = 0 ] && echo "docs: the manual names ${#names[@]} command names and ${#options[@]} options; install ok"
exit $fail

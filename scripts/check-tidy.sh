#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the portable core: every
# source of common/, settings/, pointers/ and app/ that the native build
# compiles, six at a time (or $KIRVA_JOBS at a time). Needs the native
# build's compile_commands.json; fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."

database=build/native
if [[ ! -f $database/compile_commands.json ]]; then
    echo "check-tidy: $database/compile_commands.json is missing; configure with cmake --preset native first" >&2
    exit 1
fi

# The folders' own sources, by the absolute paths that the database holds; the
# window glue of app/ is Windows-only and is not in it. The checkout's path is
# escaped, since it may hold characters that a regular expression reads.
root=$(printf '%s' "$PWD" | sed 's/[][\.*^$+?(){}|]/\\&/g')
sources="$root/(common|settings|pointers|app)/[^/]*\.cpp"
count=$(grep -cE "\"file\": \"$sources\"" "$database/compile_commands.json" || true)
if ((count == 0)); then
    echo "check-tidy: no core sources found in $database/compile_commands.json" >&2
    exit 1
fi
# run-clang-tidy prints each command it runs, and clang-tidy counts the
# warnings it suppressed in system headers on stderr: only findings matter.
run-clang-tidy -clang-tidy-binary clang-tidy -p "$database" -quiet -j "${KIRVA_JOBS:-6}" "^$sources\$" \
    > >(grep -vE 'clang-tidy (--use-color )?-p=' || true) 2> >(grep -v "warnings generated" >&2 || true)
echo "check-tidy: $count files clean"

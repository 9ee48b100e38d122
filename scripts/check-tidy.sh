#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the portable core: every
# source of common/, settings/, pointers/ and app/ that the native build
# compiles. Needs the native build's compile_commands.json; fails on any
# finding.
set -euo pipefail
cd "$(dirname "$0")/.."

database=build/native
if [[ ! -f $database/compile_commands.json ]]; then
    echo "check-tidy: $database/compile_commands.json is missing; configure with cmake --preset native first" >&2
    exit 1
fi

# The core's sources that the native build knows: the window glue of app/ is
# Windows-only and is not in the database.
# Listed first, so that a failing git ends the check.
tracked=$(git ls-files 'common/*.cpp' 'settings/*.cpp' 'pointers/*.cpp' 'app/*.cpp')
mapfile -t files < <(while read -r file; do
    grep -qF "\"file\": \"$PWD/$file\"" "$database/compile_commands.json" && echo "$file"
done <<<"$tracked")
if ((${#files[@]} == 0)); then
    echo "check-tidy: no core sources found in $database/compile_commands.json" >&2
    exit 1
fi
# clang-tidy counts the warnings it suppressed in system headers on stderr; only findings matter.
clang-tidy -p "$database" --quiet "${files[@]}" 2> >(grep -v "warnings generated" >&2)
echo "check-tidy: ${#files[@]} files clean"

#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it
# (the rules are in .clang-format). `clang-format -i <file>` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."

# Listed first, so that a failing git ends the check instead of leaving it
# nothing to look at.
tracked=$(git ls-files '*.cpp' '*.h')
if [[ -z $tracked ]]; then
    echo "check-format: git lists no C++ files" >&2
    exit 1
fi
mapfile -t files <<<"$tracked"
if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "check-format: the files above are not formatted; run clang-format -i on them" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"

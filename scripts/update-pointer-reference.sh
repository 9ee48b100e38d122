#!/usr/bin/env bash
# After a deliberate change of the pointer drawings (assets/pointers/): renders
# the set and saves its look as the reference that the tests hold it to
# (tests/pointerset/reference/: the first frames at 32 and 256 px and their
# hotspots), and its contact sheet as the README's picture, docs/pointers.png.
# Look at the two in git diff before committing them.
#
#   bash scripts/update-pointer-reference.sh
#
# Builds the generator on its own in build/pointergen; needs rsvg-convert
# (scripts/install-deps.sh installs it).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
command -v rsvg-convert >/dev/null || { echo "update-pointer-reference: rsvg-convert is missing: run scripts/install-deps.sh" >&2; exit 1; }

build=build/pointergen
cmake -S tools/pointergen -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 6 >/dev/null

# Saved aside first, so that a failure leaves the old reference as it was and
# a role that is gone leaves no picture behind.
saved=$(mktemp -d "${TMPDIR:-/tmp}/kirva-reference.XXXXXX")
trap 'rm -rf "$saved"' EXIT
"$build/pointergen" --sources assets/pointers --save-reference "$saved/reference" --sheet "$saved/pointers.png"
rm -rf tests/pointerset/reference
cp -r "$saved/reference" tests/pointerset/reference
cp "$saved/pointers.png" docs/pointers.png
git status --short -- tests/pointerset/reference docs/pointers.png

#!/usr/bin/env bash
# Runs one end-to-end case in a Wine session of its own (own X display, own
# clone of the base prefix):
#
#   run-case.sh <kirva_wine_driver.exe> <KIRVA_pointer.exe> <case>
#   run-case.sh <kirva_wine_driver.exe> <KIRVA_pointer-*.zip> <case>
#   run-case.sh --prepare      only make the shared base prefix
#
# Given the release zip, it is unpacked into a folder of the fresh prefix, as
# a user would, and the case drives the exe from there.
#
# KIRVA_WINE_DLLOVERRIDES, when set, is added to the session's WINEDLLOVERRIDES.
#
# The driver runs inside the prefix and drives the exe; its report goes to
# stdout and its exit code is the case's.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=wine-env.sh
source "$here/wine-env.sh"

trap wine_env_stop EXIT

if [[ ${1:-} == --prepare ]]; then
    wine_env_prepare
    exit
fi

if (($# != 3)); then
    echo "usage: $0 <kirva_wine_driver.exe> <KIRVA_pointer.exe | package.zip> <case> | --prepare" >&2
    exit 2
fi
driver=$(realpath "$1")
exe=$(realpath "$2")
case_name=$3
for file in "$driver" "$exe"; do
    [[ -f $file ]] || { echo "run-case: $file does not exist (build it first)" >&2; exit 1; }
done

wine_env_start || exit 1
# A case may need DLL overrides of its own on top of the session's; Wine reads
# them from the Unix environment only, so they cannot be set from the driver.
if [[ -n ${KIRVA_WINE_DLLOVERRIDES:-} ]]; then
    export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$KIRVA_WINE_DLLOVERRIDES"
fi

# Wine maps the Linux root to drive Z:.
to_windows() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

target=$(to_windows "$exe")
if [[ $exe == *.zip ]]; then
    unpacked="$WINEPREFIX/drive_c/ツール/KIRVA_pointer"
    mkdir -p "$unpacked"
    if ! unzip -q "$exe" -d "$unpacked"; then
        echo "run-case: cannot unpack $exe" >&2
        exit 1
    fi
    target='C:\ツール\KIRVA_pointer\KIRVA_pointer.exe'
fi

# The driver bounds each of its own waits; this outer bound only catches a
# Wine that hangs as a whole.
timeout --kill-after=10 150 wine "$driver" run "$target" "$case_name"
status=$?
if ((status == 124 || status == 137)); then
    echo "run-case: $case_name did not finish within 150 s" >&2
fi
exit "$status"

#!/usr/bin/env bash
# Runs one end-to-end case in a Wine session of its own (own X display, own
# clone of the base prefix):
#
#   run-case.sh <kirva_wine_driver.exe> <KIRVA_pointer.exe> <case>
#   run-case.sh <kirva_wine_driver.exe> <KIRVA_pointer-*.zip> <case>
#   run-case.sh --prepare      only make the shared base prefix
#
# Given the release zip, it is unpacked with unzip into a folder of the fresh
# prefix, as a user would "extract here"; it must make exactly one folder,
# and the case drives the exe in it. $KIRVA_POINTER_REFERENCE, if set, names
# the generator's pictures of the pointers (a Linux path); the driver gets it
# in Windows form under the same name.
#
# KIRVA_WINE_DLLOVERRIDES, when set (in the environment or by the case's
# setup/<case>.env), is added to the session's WINEDLLOVERRIDES.
#
# The driver runs inside the prefix and drives the exe; its report goes to
# stdout and its exit code is the case's. A case that needs files Wine cannot
# make (a FIFO, a symbolic link) brings setup/<case>.sh, run first with the
# prefix's drive_c folder as its argument.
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
# They come from setup/<case>.env, which sets KIRVA_WINE_DLLOVERRIDES.
case_environment="$here/setup/$case_name.env"
if [[ -f $case_environment ]]; then
    # shellcheck source=/dev/null
    source "$case_environment"
fi
if [[ -n ${KIRVA_WINE_DLLOVERRIDES:-} ]]; then
    export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$KIRVA_WINE_DLLOVERRIDES"
fi

target=$(wine_env_to_windows "$exe")
if [[ $exe == *.zip ]]; then
    downloads="$WINEPREFIX/drive_c/ツール"
    mkdir -p "$downloads"
    if ! unzip -q "$exe" -d "$downloads"; then
        echo "run-case: cannot unpack $exe" >&2
        exit 1
    fi
    unpacked=("$downloads"/*)
    if ((${#unpacked[@]} != 1)) || [[ ! -d ${unpacked[0]} ]]; then
        echo "run-case: $exe does not unpack into one folder of its own: ${unpacked[*]##*/}" >&2
        exit 1
    fi
    target="C:\\ツール\\${unpacked[0]##*/}\\KIRVA_pointer.exe"
fi
if [[ -n ${KIRVA_POINTER_REFERENCE:-} ]]; then
    KIRVA_POINTER_REFERENCE=$(wine_env_to_windows "$(realpath "$KIRVA_POINTER_REFERENCE")")
    export KIRVA_POINTER_REFERENCE
fi

# A case that needs files the driver cannot make from inside Wine (a FIFO, a
# symbolic link) has a set-up script of its own, given the prefix's drive C.
setup="$here/setup/$case_name.sh"
if [[ -f $setup ]] && ! bash "$setup" "$WINEPREFIX/drive_c"; then
    echo "run-case: the set-up of $case_name failed" >&2
    exit 1
fi

# The driver bounds each of its own waits; this outer bound only catches a
# Wine that hangs as a whole.
timeout --kill-after=10 150 wine "$driver" run "$target" "$case_name"
status=$?
if ((status == 124 || status == 137)); then
    echo "run-case: $case_name did not finish within 150 s" >&2
fi
exit "$status"

#!/bin/bash
# Runs kirva_cursor_probe under Wine in a throwaway session.
#   run-cursor-probe.sh <probe.exe> <data folder> <hotspot table> <reference folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../wine/wine-env.sh"

probe=$1 data=$2 table=$3 reference=$4
for path in "$probe" "$data/KIRVA_pointer.ini" "$table" "$reference"; do
    [[ -e $path ]] || { echo "missing $path: build kirva_pointer_data and kirva_cursor_probe first" >&2; exit 1; }
done

trap wine_env_stop EXIT
wine_env_start || exit 1
timeout --kill-after=5 120 wine "$probe" "$(wine_env_to_windows "$data")" "$(wine_env_to_windows "$table")" \
    "$(wine_env_to_windows "$reference")"

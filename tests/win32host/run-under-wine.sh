#!/usr/bin/env bash
# Runs a cross-compiled console test program under Wine in a throwaway
# session with the Japanese locale (ANSI code page 932).
#
#   run-under-wine.sh <program.exe> [arguments...]
set -u

if (($# < 1)); then
    echo "usage: $0 <program.exe> [arguments...]" >&2
    exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../wine/wine-env.sh"

trap wine_env_stop EXIT
wine_env_start || exit 1
timeout --kill-after=5 150 wine "$@"

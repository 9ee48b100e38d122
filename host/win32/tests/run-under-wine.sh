#!/usr/bin/env bash
# Runs a cross-compiled console test program under Wine with a Japanese
# locale (ANSI code page 932), in a prefix of its own that is made on the
# first run: $KIRVA_WINE_PREFIX, by default ./wine-host-tests.
#
#   run-under-wine.sh <program.exe> [arguments...]
set -u

if (($# < 1)); then
    echo "usage: $0 <program.exe> [arguments...]" >&2
    exit 2
fi

export WINEPREFIX=${KIRVA_WINE_PREFIX:-$PWD/wine-host-tests}
export LC_ALL=ja_JP.UTF-8
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Console programs need no display.
unset DISPLAY

if [[ ! -f $WINEPREFIX/system.reg ]]; then
    mkdir -p "$WINEPREFIX"
    wine wineboot -i >/dev/null 2>&1
    wineserver -w
fi

wine "$@"
status=$?
wineserver -w
exit "$status"
